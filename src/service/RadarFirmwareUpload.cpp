// The radar firmware upload: the image read from a ".frm" file, the entry
// string, then page writes through the radar's bootloader, every exchange in
// a radar frame answered with 0x82. Replies come inside the receive tick.
#include "service/RadarFirmwareUpload.h"

#include "app/DeferredPrompts.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/VclTimer.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarUnitLink.h"

#include <algorithm>

namespace {

constexpr int MaxPageRefusals = 15;
constexpr uint8_t PageAccepted = 0;
constexpr uint8_t NoPage = 0xFF;
// What the radar unit takes as the request to start its bootloader.
constexpr char BootloaderEntry[] = "!!!RFW";

enum BootState : uint8_t { BootIdle = 0, BootPolling = 1, BootPages = 2, BootReleasing = 3 };

} // namespace

RadarFirmwareUpload::RadarFirmwareUpload(ReportSink& report, ControllerLink& link, RadarUnitLink& radarUnit,
                                         ConnectionState& connection, FirmwareUploadState& firmware,
                                         VclTimer& rxTimer, VclTimer& radarTimer)
    : report_(report),
      link_(link),
      radarUnit_(radarUnit),
      connection_(connection),
      firmware_(firmware),
      rxTimer_(rxTimer),
      radarTimer_(radarTimer)
{
}

bool RadarFirmwareUpload::IsRadarPageUsed(int page) const
{
    return isRadarPageUsed(firmware_.RadarFirmwareImage, page);
}

void RadarFirmwareUpload::StartUpload(const RadarImage& image)
{
    firmware_.RadarFirmwareImage = image;
    // Nothing armed before (a deferred command) may go out into the bootloader.
    link_.BeginUserExchange();
    link_.TakeLine(LineOperation::RadarFirmware);
    report_.WriteLog(QStringLiteral("Radar firmware frissítés indul.\r\n"));
    firmware_.RadarFirmwareMode = true;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    firmware_.RadarBootloaderEntry = QByteArray(BootloaderEntry);
    link_.WriteRequest(LineOperation::RadarFirmware, firmware_.RadarBootloaderEntry);
    firmware_.RadarBootState = BootPolling;
    firmware_.RadarBootPage = -1;
    radarUnit_.State().RadarPageRetries = 0;
    report_.Progress().SetLayout(ProgressLayout::RadarFirmware, RadarImagePages - 1);
    report_.Progress().Show();
    link_.ReplyTimer().setEnabled(false);
    link_.ReplyTimer().setInterval(firmware_.RadarBootTimeoutMs);
    link_.SetAwaitedReply(AwaitTag::RadarBootloaderEntry);
    link_.ReplyTimer().setEnabled(true);
    radarTimer_.setEnabled(true);
}

void RadarFirmwareUpload::PollBootloader()
{
    if (firmware_.RadarBootState != BootPolling) {
        radarTimer_.setEnabled(false);
        return;
    }
    link_.WriteRequest(LineOperation::RadarFirmware,
                       radarUnit_.BuildRadarFrame(QByteArray(1, static_cast<char>(RadarCmd::BootPoll))));
}

void RadarFirmwareUpload::SendRadarFirmwarePage(int page, bool blank)
{
    QByteArray payload;
    payload.append(static_cast<char>(RadarCmd::BootPage));
    payload.append(static_cast<char>(page < 0 ? NoPage : page));
    if (blank)
        payload.append(QByteArray(RadarImagePageBytes, static_cast<char>(0xFF)));
    else
        payload.append(reinterpret_cast<const char*>(firmware_.RadarFirmwareImage.data()) +
                           page * RadarImagePageBytes,
                       RadarImagePageBytes);
    link_.WriteRequest(LineOperation::RadarFirmware, radarUnit_.BuildRadarFrame(payload));
    link_.ReplyTimer().setInterval(firmware_.RadarBootTimeoutMs);
    link_.SetAwaitedReply(AwaitTag::RadarPageWrite);
    link_.ReplyTimer().setEnabled(true);
}

void RadarFirmwareUpload::EndRadarUpload()
{
    radarTimer_.setEnabled(false);
    link_.ReplyTimer().setEnabled(false);
    link_.SetAwaitedReply(0);
    link_.ReplyTimer().setInterval(DefaultTimeoutMs);
    radarUnit_.State().RadarPageRetries = 0;
    firmware_.RadarBootState = BootIdle;
    firmware_.RadarFirmwareMode = false;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    link_.GiveBackLine(LineOperation::RadarFirmware);
    report_.Progress().Close();
}

void RadarFirmwareUpload::BootloaderNoAnswer(int tag)
{
    link_.EndExchange();
    radarTimer_.setEnabled(false);
    link_.ResetTimeout();
    report_.SetStatusText(report_.Texts().StatusTimeout);
    if (tag == AwaitTag::RadarBootloaderEntry) {
        connection_.BootloaderWaiting = false;
        firmware_.AwaitRestart = false;
    } else {
        radarUnit_.State().RadarPageRetries = 0;
    }
    firmware_.RadarFirmwareMode = false;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    report_.Progress().Close();
    report_.WriteLog(tag == AwaitTag::RadarBootloaderEntry
                         ? QStringLiteral("Controller fimrware update timeout ('0x01')\r\n")
                         : QStringLiteral("Radar fimrware update timeout ('0x02')\r\n"));
    report_.Prompts().message(report_.Texts().PopupTimeout);
}

void RadarFirmwareUpload::RadarPageWriteRefused()
{
    report_.WriteLog(QStringLiteral("Radar, page letöltés hiba\r\n"));
    if (++radarUnit_.State().RadarPageRetries >= MaxPageRefusals) {
        report_.WriteLog(QStringLiteral("Radar, oldalletöltés sikertelen\r\n"));
        EndRadarUpload();
        report_.Prompts().message(report_.Texts().FirmwarePageDownloadError);
        return;
    }
    // The same write again; before page 0 that is the blanking write.
    if (firmware_.RadarBootPage < 0)
        SendRadarFirmwarePage(highestBlankedRadarPage(firmware_.RadarFirmwareImage), true);
    else
        SendRadarFirmwarePage(firmware_.RadarBootPage, false);
}

void RadarFirmwareUpload::RadarBootloaderStep(QByteArrayView payload)
{
    // Only an answer the upload waits for moves it on; after a timeout nothing does.
    if (firmware_.RadarBootState == BootIdle || !link_.ReplyTimer().Enabled() ||
        !AwaitTag::isRadarUpload(link_.AwaitedReply())) {
        report_.WriteLog(QStringLiteral("Radar bootloader answer not awaited, dropped\r\n"));
        return;
    }
    const bool hasStatus = payload.size() > 1;
    const auto status = hasStatus ? static_cast<uint8_t>(payload[1]) : NoPage;
    switch (firmware_.RadarBootState) {
    case BootPolling:
        radarTimer_.setEnabled(false);
        report_.WriteLog(QStringLiteral("Radar bootloader állapotban.\r\n"));
        link_.ReplyTimer().setEnabled(false);
        firmware_.RadarBootState = BootPages;
        firmware_.RadarBootPage = -1;
        radarUnit_.State().RadarPageRetries = 0;
        // The highest page with data is blanked before any page is written.
        SendRadarFirmwarePage(highestBlankedRadarPage(firmware_.RadarFirmwareImage), true);
        return;
    case BootPages:
        link_.ReplyTimer().setEnabled(false);
        if (!hasStatus || status != PageAccepted) {
            RadarPageWriteRefused();
            return;
        }
        radarUnit_.State().RadarPageRetries = 0;
        do {
            ++firmware_.RadarBootPage;
            report_.Progress().SetPosition(std::min(firmware_.RadarBootPage, RadarImagePages - 1));
            if (firmware_.RadarBootPage >= RadarImagePages) {
                link_.WriteRequest(
                    LineOperation::RadarFirmware, radarUnit_.BuildRadarFrame(QByteArray(1, static_cast<char>(RadarCmd::BootRelease))));
                firmware_.RadarBootState = BootReleasing;
                link_.ReplyTimer().setInterval(firmware_.RadarBootTimeoutMs);
                link_.SetAwaitedReply(AwaitTag::RadarPageWrite);
                link_.ReplyTimer().setEnabled(true);
                return;
            }
        } while (!IsRadarPageUsed(firmware_.RadarBootPage));
        SendRadarFirmwarePage(firmware_.RadarBootPage, false);
        return;
    case BootReleasing: {
        report_.WriteLog(QStringLiteral("Radar frissítés kész.\r\n"));
        const bool released = hasStatus && status != 0;
        EndRadarUpload();
        if (released) {
            report_.Prompts().message(report_.Texts().FirmFinish);
            return;
        }
        report_.WriteLog(QStringLiteral("Radar bootloader állapotban maradt.\r\n"));
        firmware_.RadarBootState = BootReleasing;
        report_.Prompts().message(QStringLiteral("Radar bootloader failed to release."));
        return;
    }
    default:
        return;
    }
}

void RadarFirmwareUpload::RadarUploadFrameInvalid()
{
    switch (firmware_.RadarBootState) {
    case BootPolling:
        // The polls go on; the entry timeout still runs.
        return;
    case BootPages:
        link_.ReplyTimer().setEnabled(false);
        RadarPageWriteRefused();
        return;
    default:
        EndRadarUpload();
        report_.WriteLog(QStringLiteral("Radar bootloader release answer invalid\r\n"));
        report_.Prompts().message(report_.Texts().PopupTimeout);
        return;
    }
}
