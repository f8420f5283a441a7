// The radar firmware upload: the ".frm" file into a 64 KiB image, the entry
// string, then page writes through the radar's bootloader, every exchange in
// a radar frame answered with 0x82. Replies come inside the receive tick.
#include "app/MainForm.h"

#include "app/FileDialogFilter.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "app/WinIniFile.h"
#include "data/DataFileActions.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarFirmwareFile.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarUnitLink.h"

#include <QFile>

#include <cstdio>
#include <memory>

namespace {

constexpr int MaxPageRefusals = 15;
constexpr uint8_t PageAccepted = 0;
constexpr uint8_t NoPage = 0xFF;
// What the radar unit takes as the request to start its bootloader.
constexpr char BootloaderEntry[] = "!!!RFW";

enum BootState : uint8_t { BootIdle = 0, BootPolling = 1, BootPages = 2, BootReleasing = 3 };

RadarFirmwareKey firmwareKey(TMainForm& form)
{
    // The key files are scrambled with; a site with its own key names it here.
    const WinIniFile settings(SettingsFilePath());
    const QString text = settings.readString(QStringLiteral("Radar"), QStringLiteral("FirmwareKey"), {}).trimmed();
    if (text.isEmpty())
        return defaultRadarFirmwareKey();
    if (const auto key = parseRadarFirmwareKey(text.toStdString()))
        return *key;
    form.WriteLog(QStringLiteral("[Radar] FirmwareKey is not 20 masks of bit 7 set; the default key is used\r\n"));
    return defaultRadarFirmwareKey();
}

} // namespace

bool RadarFirmwareUpload::IsRadarPageUsed(int page) const
{
    return isRadarPageUsed(form_.Firmware().RadarFirmwareImage, page);
}

void TMainForm::MenuRazovudFirmwareClick()
{
    // The running upload writes its pages from the image: a new file must not touch it.
    if (Firmware().RadarFirmwareMode)
        return;
    const QString name = Services::prompter().openFileName({}, {}, QtFileFilter(Texts().OpenDialogRadarFilter));
    if (name.isEmpty() || !name.contains(QStringLiteral(".frm"), Qt::CaseInsensitive))
        return;
    SetStatusText(Texts().StatusProgress);
    // Read aside: the image changes only for a file read whole.
    auto image = std::make_unique<RadarImage>();
    const RadarFirmwareLoad load = readHexFile(QFile::encodeName(name).toStdString(), *image, firmwareKey(*this));
    std::fputs(load.report.c_str(), stdout);
    std::fflush(stdout);
    if (load.bytes <= 0) {
        SetStatusText(Texts().StatusError);
        const QString failed = QStringLiteral("Failed to read hex file: ") + name;
        const QString reason = QString::fromLocal8Bit(load.report.substr(0, load.report.find('\n')));
        WriteLog(failed + QStringLiteral("\r\n"));
        WriteLog(reason + QStringLiteral("\r\n"));
        const QString refused = Files().FileRefusalText(load.file, name, RadarFirmwareMaxFileBytes);
        Services::prompter().message(refused.isEmpty() ? failed + QStringLiteral("\n") + reason : refused);
        return;
    }
    Firmware().RadarFirmwareImage = *image;
    // Nothing armed before (a deferred command) may go out into the bootloader.
    Link().BeginUserExchange();
    Link().TakeLine(LineOperation::RadarFirmware);
    WriteLog(QStringLiteral("Radar firmware frissítés indul.\r\n"));
    Firmware().RadarFirmwareMode = true;
    RxTimer.setInterval(Connection().RxIntervalNormal);
    Firmware().RadarBootloaderEntry = QByteArray(BootloaderEntry);
    Link().WritePort(Firmware().RadarBootloaderEntry);
    Firmware().RadarBootState = BootPolling;
    Firmware().RadarBootPage = -1;
    RadarUnit().State().RadarPageRetries = 0;
    Progress().SetLayout(ProgressLayout::RadarFirmware, RadarImagePages - 1);
    Progress().Show();
    TimeOut.setEnabled(false);
    TimeOut.setInterval(Firmware().RadarBootTimeoutMs);
    Link().SetAwaitedReply(AwaitTag::RadarBootloaderEntry);
    TimeOut.setEnabled(true);
    RadarTimer.setEnabled(true);
}

void TMainForm::RadarTimerTimer()
{
    if (Firmware().RadarBootState != BootPolling) {
        RadarTimer.setEnabled(false);
        return;
    }
    Link().WritePort(RadarUnit().BuildRadarFrame(QByteArray(1, static_cast<char>(RadarCmd::BootPoll))));
}

void RadarFirmwareUpload::SendRadarFirmwarePage(int page, bool blank)
{
    QByteArray payload;
    payload.append(static_cast<char>(RadarCmd::BootPage));
    payload.append(static_cast<char>(page < 0 ? NoPage : page));
    if (blank)
        payload.append(QByteArray(RadarImagePageBytes, static_cast<char>(0xFF)));
    else
        payload.append(reinterpret_cast<const char*>(form_.Firmware().RadarFirmwareImage.data()) +
                           page * RadarImagePageBytes,
                       RadarImagePageBytes);
    form_.Link().WritePort(form_.RadarUnit().BuildRadarFrame(payload));
    form_.TimeOut.setInterval(form_.Firmware().RadarBootTimeoutMs);
    form_.Link().SetAwaitedReply(AwaitTag::RadarPageWrite);
    form_.TimeOut.setEnabled(true);
}

void RadarFirmwareUpload::EndRadarUpload()
{
    form_.RadarTimer.setEnabled(false);
    form_.TimeOut.setEnabled(false);
    form_.Link().SetAwaitedReply(0);
    form_.TimeOut.setInterval(DefaultTimeoutMs);
    form_.RadarUnit().State().RadarPageRetries = 0;
    form_.Firmware().RadarBootState = BootIdle;
    form_.Firmware().RadarFirmwareMode = false;
    form_.RxTimer.setInterval(form_.Connection().RxIntervalNormal);
    form_.Link().GiveBackLine(LineOperation::RadarFirmware);
    form_.Progress().Close();
}

void RadarFirmwareUpload::BootloaderNoAnswer(int tag)
{
    form_.Link().EndExchange();
    form_.RadarTimer.setEnabled(false);
    form_.Link().ResetTimeout();
    form_.SetStatusText(form_.Texts().StatusTimeout);
    if (tag == AwaitTag::RadarBootloaderEntry) {
        form_.Connection().BootloaderWaiting = false;
        form_.Firmware().AwaitRestart = false;
    } else {
        form_.RadarUnit().State().RadarPageRetries = 0;
    }
    form_.Firmware().RadarFirmwareMode = false;
    form_.RxTimer.setInterval(form_.Connection().RxIntervalNormal);
    form_.Progress().Close();
    form_.WriteLog(tag == AwaitTag::RadarBootloaderEntry ? QStringLiteral("Controller fimrware update timeout ('0x01')\r\n")
                                   : QStringLiteral("Radar fimrware update timeout ('0x02')\r\n"));
    form_.Prompts().message(form_.Texts().PopupTimeout);
}

void RadarFirmwareUpload::RadarPageWriteRefused()
{
    form_.WriteLog(QStringLiteral("Radar, page letöltés hiba\r\n"));
    if (++form_.RadarUnit().State().RadarPageRetries >= MaxPageRefusals) {
        form_.WriteLog(QStringLiteral("Radar, oldalletöltés sikertelen\r\n"));
        EndRadarUpload();
        form_.Prompts().message(form_.Texts().FirmwarePageDownloadError);
        return;
    }
    // The same write again; before page 0 that is the blanking write.
    if (form_.Firmware().RadarBootPage < 0)
        SendRadarFirmwarePage(highestBlankedRadarPage(form_.Firmware().RadarFirmwareImage), true);
    else
        SendRadarFirmwarePage(form_.Firmware().RadarBootPage, false);
}

void RadarFirmwareUpload::RadarBootloaderStep(QByteArrayView payload)
{
    // Only an answer the upload waits for moves it on; after a timeout nothing does.
    if (form_.Firmware().RadarBootState == BootIdle || !form_.TimeOut.Enabled() ||
        !AwaitTag::isRadarUpload(form_.Link().AwaitedReply())) {
        form_.WriteLog(QStringLiteral("Radar bootloader answer not awaited, dropped\r\n"));
        return;
    }
    const bool hasStatus = payload.size() > 1;
    const auto status = hasStatus ? static_cast<uint8_t>(payload[1]) : NoPage;
    switch (form_.Firmware().RadarBootState) {
    case BootPolling:
        form_.RadarTimer.setEnabled(false);
        form_.WriteLog(QStringLiteral("Radar bootloader állapotban.\r\n"));
        form_.TimeOut.setEnabled(false);
        form_.Firmware().RadarBootState = BootPages;
        form_.Firmware().RadarBootPage = -1;
        form_.RadarUnit().State().RadarPageRetries = 0;
        // The highest page with data is blanked before any page is written.
        SendRadarFirmwarePage(highestBlankedRadarPage(form_.Firmware().RadarFirmwareImage), true);
        return;
    case BootPages:
        form_.TimeOut.setEnabled(false);
        if (!hasStatus || status != PageAccepted) {
            RadarPageWriteRefused();
            return;
        }
        form_.RadarUnit().State().RadarPageRetries = 0;
        do {
            ++form_.Firmware().RadarBootPage;
            form_.Progress().SetPosition(std::min(form_.Firmware().RadarBootPage, RadarImagePages - 1));
            if (form_.Firmware().RadarBootPage >= RadarImagePages) {
                form_.Link().WritePort(
                    form_.RadarUnit().BuildRadarFrame(QByteArray(1, static_cast<char>(RadarCmd::BootRelease))));
                form_.Firmware().RadarBootState = BootReleasing;
                form_.TimeOut.setInterval(form_.Firmware().RadarBootTimeoutMs);
                form_.Link().SetAwaitedReply(AwaitTag::RadarPageWrite);
                form_.TimeOut.setEnabled(true);
                return;
            }
        } while (!IsRadarPageUsed(form_.Firmware().RadarBootPage));
        SendRadarFirmwarePage(form_.Firmware().RadarBootPage, false);
        return;
    case BootReleasing: {
        form_.WriteLog(QStringLiteral("Radar frissítés kész.\r\n"));
        const bool released = hasStatus && status != 0;
        EndRadarUpload();
        if (released) {
            form_.Prompts().message(form_.Texts().FirmFinish);
            return;
        }
        form_.WriteLog(QStringLiteral("Radar bootloader állapotban maradt.\r\n"));
        form_.Firmware().RadarBootState = BootReleasing;
        form_.Prompts().message(QStringLiteral("Radar bootloader failed to release."));
        return;
    }
    default:
        return;
    }
}

void RadarFirmwareUpload::RadarUploadFrameInvalid()
{
    switch (form_.Firmware().RadarBootState) {
    case BootPolling:
        // The polls go on; the entry timeout still runs.
        return;
    case BootPages:
        form_.TimeOut.setEnabled(false);
        RadarPageWriteRefused();
        return;
    default:
        EndRadarUpload();
        form_.WriteLog(QStringLiteral("Radar bootloader release answer invalid\r\n"));
        form_.Prompts().message(form_.Texts().PopupTimeout);
        return;
    }
}
