// The radar firmware upload: the ".frm" file into a 64 KiB image, the entry
// string, then page writes through the radar's bootloader, every exchange in
// a radar frame answered with 0x82. Replies come inside the receive tick.
#include "app/MainForm.h"

#include "app/FileDialogFilter.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "app/WinIniFile.h"
#include "data/DataFileActions.h"
#include "link/ConnectionState.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarFirmwareFile.h"
#include "service/RadarState.h"
#include "shell/ProgressForm.h"

#include <QFile>

#include <cstdio>
#include <memory>

namespace {

constexpr int EntryTag = 1;
constexpr int PageTag = 2;
constexpr int DefaultTimeoutMs = 2000;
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

bool TMainForm::IsRadarPageUsed(int page) const
{
    return isRadarPageUsed(Firmware().RadarFirmwareImage, page);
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
    WriteLog(QStringLiteral("Radar firmware frissítés indul.\r\n"));
    Firmware().RadarFirmwareMode = true;
    RxTimer.setInterval(Connection().RxIntervalNormal);
    Firmware().RadarBootloaderEntry = QByteArray(BootloaderEntry);
    WritePort(Firmware().RadarBootloaderEntry);
    Firmware().RadarBootState = BootPolling;
    Firmware().RadarBootPage = -1;
    Radar().RadarPageRetries = 0;
    ProgressForm->SetLayout(ProgressLayout::RadarFirmware, RadarImagePages - 1);
    ProgressForm->show();
    TimeOut.setEnabled(false);
    TimeOut.setInterval(Firmware().RadarBootTimeoutMs);
    TimeOut.Tag = EntryTag;
    TimeOut.setEnabled(true);
    RadarTimer.setEnabled(true);
}

void TMainForm::RadarTimerTimer()
{
    if (Firmware().RadarBootState != BootPolling) {
        RadarTimer.setEnabled(false);
        return;
    }
    WritePort(BuildRadarFrame(QByteArray(1, static_cast<char>(RadarCmd::BootPoll))));
}

void TMainForm::SendRadarFirmwarePage(int page, bool blank)
{
    QByteArray payload;
    payload.append(static_cast<char>(RadarCmd::BootPage));
    payload.append(static_cast<char>(page < 0 ? NoPage : page));
    if (blank)
        payload.append(QByteArray(RadarImagePageBytes, static_cast<char>(0xFF)));
    else
        payload.append(reinterpret_cast<const char*>(Firmware().RadarFirmwareImage.data()) + page * RadarImagePageBytes,
                       RadarImagePageBytes);
    WritePort(BuildRadarFrame(payload));
    TimeOut.setInterval(Firmware().RadarBootTimeoutMs);
    TimeOut.Tag = PageTag;
    TimeOut.setEnabled(true);
}

void TMainForm::EndRadarUpload()
{
    RadarTimer.setEnabled(false);
    TimeOut.setEnabled(false);
    TimeOut.Tag = 0;
    TimeOut.setInterval(DefaultTimeoutMs);
    Radar().RadarPageRetries = 0;
    Firmware().RadarBootState = BootIdle;
    Firmware().RadarFirmwareMode = false;
    RxTimer.setInterval(Connection().RxIntervalNormal);
    ProgressForm->close();
}

void TMainForm::RadarPageWriteRefused()
{
    WriteLog(QStringLiteral("Radar, page letöltés hiba\r\n"));
    if (++Radar().RadarPageRetries >= MaxPageRefusals) {
        WriteLog(QStringLiteral("Radar, oldalletöltés sikertelen\r\n"));
        EndRadarUpload();
        Prompts.message(Texts().FirmwarePageDownloadError);
        return;
    }
    // The same write again; before page 0 that is the blanking write.
    if (Firmware().RadarBootPage < 0)
        SendRadarFirmwarePage(highestBlankedRadarPage(Firmware().RadarFirmwareImage), true);
    else
        SendRadarFirmwarePage(Firmware().RadarBootPage, false);
}

void TMainForm::RadarBootloaderStep(QByteArrayView payload)
{
    // Only an answer the upload waits for moves it on; after a timeout nothing does.
    if (Firmware().RadarBootState == BootIdle || !TimeOut.Enabled() ||
        (TimeOut.Tag != EntryTag && TimeOut.Tag != PageTag)) {
        WriteLog(QStringLiteral("Radar bootloader answer not awaited, dropped\r\n"));
        return;
    }
    const bool hasStatus = payload.size() > 1;
    const auto status = hasStatus ? static_cast<uint8_t>(payload[1]) : NoPage;
    switch (Firmware().RadarBootState) {
    case BootPolling:
        RadarTimer.setEnabled(false);
        WriteLog(QStringLiteral("Radar bootloader állapotban.\r\n"));
        TimeOut.setEnabled(false);
        Firmware().RadarBootState = BootPages;
        Firmware().RadarBootPage = -1;
        Radar().RadarPageRetries = 0;
        // The highest page with data is blanked before any page is written.
        SendRadarFirmwarePage(highestBlankedRadarPage(Firmware().RadarFirmwareImage), true);
        return;
    case BootPages:
        TimeOut.setEnabled(false);
        if (!hasStatus || status != PageAccepted) {
            RadarPageWriteRefused();
            return;
        }
        Radar().RadarPageRetries = 0;
        do {
            ++Firmware().RadarBootPage;
            ProgressForm->ProgressBar->setValue(std::min(Firmware().RadarBootPage, RadarImagePages - 1));
            if (Firmware().RadarBootPage >= RadarImagePages) {
                WritePort(BuildRadarFrame(QByteArray(1, static_cast<char>(RadarCmd::BootRelease))));
                Firmware().RadarBootState = BootReleasing;
                TimeOut.setInterval(Firmware().RadarBootTimeoutMs);
                TimeOut.Tag = PageTag;
                TimeOut.setEnabled(true);
                return;
            }
        } while (!IsRadarPageUsed(Firmware().RadarBootPage));
        SendRadarFirmwarePage(Firmware().RadarBootPage, false);
        return;
    case BootReleasing: {
        WriteLog(QStringLiteral("Radar frissítés kész.\r\n"));
        const bool released = hasStatus && status != 0;
        EndRadarUpload();
        if (released) {
            Prompts.message(Texts().FirmFinish);
            return;
        }
        WriteLog(QStringLiteral("Radar bootloader állapotban maradt.\r\n"));
        Firmware().RadarBootState = BootReleasing;
        Prompts.message(QStringLiteral("Radar bootloader failed to release."));
        return;
    }
    default:
        return;
    }
}

void TMainForm::RadarUploadFrameInvalid()
{
    switch (Firmware().RadarBootState) {
    case BootPolling:
        // The polls go on; the entry timeout still runs.
        return;
    case BootPages:
        TimeOut.setEnabled(false);
        RadarPageWriteRefused();
        return;
    default:
        EndRadarUpload();
        WriteLog(QStringLiteral("Radar bootloader release answer invalid\r\n"));
        Prompts.message(Texts().PopupTimeout);
        return;
    }
}
