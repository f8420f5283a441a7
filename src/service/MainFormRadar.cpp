// The window's radar menu items, the hidden radar test button and its radar timers:
// each hands the work to the radar parts.
#include "app/MainForm.h"

#include "app/FileDialogFilter.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "app/WinIniFile.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarFirmwareFile.h"
#include "service/RadarFirmwareRefusal.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarFrame.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Whatever the handling did, the buffer is emptied and the receive tick runs again.
class ResumeReceiveTick
{
public:
    explicit ResumeReceiveTick(TMainForm& form)
        : form_(form)
    {
    }
    ~ResumeReceiveTick()
    {
        form_.Connection().RxBuffer.clear();
        form_.Connection().RxLength = 0;
        form_.RxTimer2.setEnabled(false);
        form_.RxTimer.setInterval(form_.Firmware().RadarFirmwareMode ? form_.Connection().RxIntervalSlow
                                                                     : form_.Connection().RxIntervalNormal);
        form_.RxTimer.setEnabled(true);
    }
    ResumeReceiveTick(const ResumeReceiveTick&) = delete;
    ResumeReceiveTick& operator=(const ResumeReceiveTick&) = delete;

private:
    TMainForm& form_;
};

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

void TMainForm::MenuRazovudReadClick()
{
    if (!Link().BeginUserExchange())
        return;
    RadarUnit().RequestRadarInfo();
    Link().Exchange().RadarInfoRequested = true;
}

void TMainForm::ParancsTimerTimer()
{
    RadarUnit().SendDeferredCommand();
}

void TMainForm::RadarTesztBtnClick()
{
    if (!Link().BeginUserExchange())
        return;
    RadarTesztBtn->setEnabled(false);
    Statistics().State().DataRecords.clear();
    Grid()->ClearData();
    Statistics().State().PageRetries = 0;
    Statistics().State().RadarPage = 0;
    Statistics().State().RejectedRadarRecords = 0;
    Statistics().State().Answers.Clear();
    Statistics().State().RadarMultiPage = 1;
    Statistics().State().RadarPagesPerRequest = Statistics().State().RazovudPages;
    // Its pages are a radar download's: the first takes the line.
    RadarUnit().SendRadarPageRequest(true);
    WriteLog(QStringLiteral("radarnak adatkérés kiküldve\r\n"));
    Progress().ShowPageText();
}

void TMainForm::RxTimer2Timer()
{
    const ResumeReceiveTick resume(*this);
    RxTimer2.setEnabled(false);
    const qsizetype held = std::min<qsizetype>(Connection().RxLength, Connection().RxBuffer.size());
    const RadarFrameCheck check = checkRadarFrame(QByteArrayView(Connection().RxBuffer).first(held));
    if (!check.valid()) {
        RadarUnit().HandleInvalidRadarFrame(QString::fromLatin1(radarFrameFaultText(check.fault)));
        return;
    }
    Connection().RxLength = static_cast<uint32_t>(check.frame.size());
    Connection().RadarFrameLength = static_cast<uint32_t>(check.wireLength);
    RadarUnit().HandleRadarReply(check.frame);
}

void TMainForm::MenuRazovudRadarSettingsClick()
{
    if (!Services::prompter().askYesNo(Texts().RadarSettingsConfirm, {}, Prompter::Icon::Warning,
                                       Prompter::Default::No))
        return;
    RadarVariables().StartRadarVarWalk(true);
}

void TMainForm::MenuRazovudRadarSettingsReadClick()
{
    RadarVariables().StartRadarVarWalk(false);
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
        // The reader's own words stay in the log; the user reads why in the language in use.
        WriteLog(failed + QStringLiteral("\r\n"));
        WriteLog(reason + QStringLiteral("\r\n"));
        Services::prompter().message(RadarFirmwareRefusalText(Texts(), load, name), {}, Prompter::Icon::Error);
        return;
    }
    RadarUpload().StartUpload(*image);
}

void TMainForm::RadarTimerTimer()
{
    RadarUpload().PollBootloader();
}
