// The radar reply processor: RxTimer2 takes over from the receive tick when a
// radar frame has come, checks the one frame in RxBuffer, handles it, and
// hands the line back to the receive tick however it ends.
#include "app/MainForm.h"

#include "app/CodePage.h"
#include "app/MainFormTexts.h"
#include "data/DataTableModel.h"
#include "data/DownloadState.h"
#include "data/StatisticsDownload.h"
#include "link/ConnectionState.h"
#include "link/RadarPages.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarDataPages.h"
#include "service/RadarFrame.h"
#include "service/RadarState.h"
#include "shell/ProgressForm.h"

#include <QElapsedTimer>

namespace {

constexpr int MaxPageRetries = 5;
constexpr int DefaultTimeoutMs = 2000;
constexpr int ProgressStep = 10;
constexpr int ProgressTop = 100;
// RecordWarnings bits and their texts, in the order they are listed.
constexpr int WarningMixedUnits = 1;
constexpr int WarningDebugging = 2;
constexpr int WarningInvalid = 4;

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

bool isPageReply(uint8_t code)
{
    return code == RadarReply::Page || code == RadarReply::Pages;
}

// A late or unasked radar frame is dropped; the log hears of it at most once a second.
void logDropped(TMainForm& form, const QString& what)
{
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 1000)
        return;
    last.start();
    form.WriteLog(QStringLiteral("Radar frame dropped: %1\r\n").arg(what));
}

QString hexCode(uint8_t code)
{
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

} // namespace

void TMainForm::RxTimer2Timer()
{
    const ResumeReceiveTick resume(*this);
    RxTimer2.setEnabled(false);
    const qsizetype held = std::min<qsizetype>(Connection().RxLength, Connection().RxBuffer.size());
    const RadarFrameCheck check = checkRadarFrame(QByteArrayView(Connection().RxBuffer).first(held));
    if (!check.valid()) {
        HandleInvalidRadarFrame(QString::fromLatin1(radarFrameFaultText(check.fault)));
        return;
    }
    Connection().RxLength = static_cast<uint32_t>(check.frame.size());
    Connection().RadarFrameLength = static_cast<uint32_t>(check.wireLength);
    HandleRadarReply(check.frame);
}

bool TMainForm::RadarPagesAwaited() const
{
    return isPageReply(Radar().AwaitedRadarReply) && TimeOut.Enabled() && TimeOut.Tag == RadarPageTag;
}

void TMainForm::HandleRadarReply(QByteArrayView frame)
{
    const QByteArrayView payload = frame.sliced(1, frame.size() - RadarFrameOverhead);
    const auto code = static_cast<uint8_t>(payload[0]);
    // Set only while the last radar command was a variable write.
    const bool variableAck = Radar().RadarVarSetSent != 0;

    switch (code) {
    case RadarReply::Information:
        if (Radar().AwaitedRadarReply != code || !TimeOut.Enabled() || TimeOut.Tag != RadarReplyTag)
            break;
        TimeOut.setEnabled(false);
        Radar().AwaitedRadarReply = 0;
        RadarInfoReply(frame);
        return;
    case RadarReply::Page:
    case RadarReply::Pages:
        if (Radar().AwaitedRadarReply != code || !RadarPagesAwaited())
            break;
        // The same reply once more is the answer to a request before this one (a retry
        // crossed it on the line): this request still awaits its own.
        if (frame == QByteArrayView(Download().LastPageReply)) {
            WriteLog(QStringLiteral("Repeated radar page reply dropped\r\n"));
            return;
        }
        TimeOut.setEnabled(false);
        Download().LastPageReply = frame.toByteArray();
        RadarPageReply(frame);
        return;
    case RadarReply::Acknowledge:
        // A variable read answered with an acknowledge: the radar refused it.
        if (variableAck || Radar().AwaitedRadarReply == RadarReply::Variable) {
            RadarVariableReply(payload);
            return;
        }
        if (Radar().AwaitedRadarReply != code)
            break;
        // The controller's own 'u' may have stopped the shared tag first.
        if (TimeOut.Tag == RadarEraseTag)
            TimeOut.setEnabled(false);
        Radar().AwaitedRadarReply = 0;
        RadarEraseReply(payload.size() > 1 ? static_cast<uint8_t>(payload[1]) : RadarReply::StatusError);
        return;
    case RadarReply::Variable:
        RadarVariableReply(payload);
        return;
    case RadarReply::Bootloader:
        RadarBootloaderStep(payload);
        return;
    default:
        break;
    }
    logDropped(*this, QStringLiteral("reply %1 not awaited").arg(hexCode(code)));
}

void TMainForm::RadarInfoReply(QByteArrayView frame)
{
    const QString text = CodePage::toUnicode(radarInfoText(frame));
    SetStatusText(Texts().StatusFinish);
    if (Exchange.RadarInfoRequested) {
        Exchange.RadarInfoRequested = false;
        Prompts.message(text);
        return;
    }
    QString logged = text;
    WriteLog(logged.replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral("\r\n"));
    Download().RadarMultiPage = radarInfoMultiPage(frame.sliced(2, frame.size() - 5)) ? 1 : 0;
    if (Download().RadarMultiPage) {
        Download().RadarPagesPerRequest = Download().RazovudPages;
        SetStatusText(QStringLiteral("OK (Razovud Multipage)"));
    } else {
        Download().RadarPagesPerRequest = 1;
        SetStatusText(QStringLiteral("OK (Razovud Single Page)"));
    }
    ProgressForm->close();
    ProgressForm->LabelSearchDevice->setText(Download().SavedProgressLabel);
    ShowInfoPopup(Texts().PopupFinish);
}

void TMainForm::RadarPageReply(QByteArrayView frame)
{
    const auto code = static_cast<uint8_t>(frame[1]);
    const bool multiPage = code == RadarReply::Pages;
    if (!radarReplyHasRecords(frame) || Exchange.AbortDownload) {
        EndRadarDownload(multiPage);
        return;
    }
    const RadarPageScan scan = multiPage ? scanMultiPage(frame, Download().RadarPagesPerRequest) : scanSinglePage(frame);
    const int replyPage = Download().RadarPage;
    const int next = Download().RadarPage + (multiPage ? radarPagesReceived(frame) : 1);
    Download().PageRetries = 0;
    // Every page has been read once past the last one: nothing beyond it is asked for.
    const bool lastRead = next > RadarLastPage;
    if (!lastRead) {
        // The next page is asked for first: its bytes cross the line while this reply's
        // records are kept.
        Download().RadarPage = static_cast<uint16_t>(next);
        ProgressForm->PageCaption->setText(QString::number(Download().RadarPage));
        const int bar = ProgressForm->ProgressBar->value() + ProgressStep;
        ProgressForm->ProgressBar->setValue(bar >= ProgressTop ? 0 : bar);
        SendRadarPageRequest();
    }
    for (int version : scan.unknownVersions) {
        WriteLog(QStringLiteral("Unknown Razovud record format version: %1\r\n").arg(version));
        if (Download().WarnUnknownRecordFormat) {
            Prompts.message(Texts().UnknownRecordFormat);
            Download().WarnUnknownRecordFormat = false;
        }
    }
    for (int i = 0; i < scan.zeroLengthRecords; ++i)
        WriteLog(QStringLiteral("Radar data length error: 0\r\n"));
    for (const RadarRecordSpan& record : scan.records)
        Statistics().AddRadarRecord(reinterpret_cast<const uint8_t*>(frame.data()) + record.offset, record.dataBytes);
    for (const RadarPageScan::Broken& broken : scan.brokenRecords) {
        ++Download().RejectedRadarRecords;
        WriteLog(QStringLiteral("Radar data record of length %1 does not fit its page (page %2 of the reply from "
                                "page %3), the rest of that page is skipped.\r\n")
                     .arg(broken.length)
                     .arg((broken.offset - 2) / RadarPageBytes)
                     .arg(replyPage));
    }
    if (lastRead) {
        Download().RadarPage = static_cast<uint16_t>(RadarLastPage);
        EndRadarDownload(multiPage);
    }
}

void TMainForm::EndRadarDownload(bool multiPage)
{
    Radar().AwaitedRadarReply = 0;
    SetStatusText(Texts().StatusFinish);
    Download().RadarPage = 0;
    ProgressForm->PageCaption->clear();
    ProgressForm->close();
    Download().UnsavedData = true;
    // The user's Abort: what came is kept, but the sign is not offered for erasing.
    const bool aborted = Exchange.AbortDownload;
    Exchange.AbortDownload = false;
    Download().LastPageReply.clear();
    WriteLog(multiPage ? QStringLiteral("Download completed, processing data.\r\n")
                       : QStringLiteral("Download completed, data processing.\r\n"));

    using RowProcessing = StatisticsDownload::RowProcessing;
    const RowProcessing processed = Statistics().ProcessRadarRecords();
    if (processed != RowProcessing::NotCorrectable && Grid()->RowCount() > 2)
        AdatokGrid->setCurrentIndex(Grid()->index(0, 0));
    if (processed == RowProcessing::NotCorrectable)
        Prompts.message(Texts().Rosszradarfw);
    // Rows the user stopped from being built exist only on the sign.
    else if (processed == RowProcessing::Done && CheckBoxDelete->isChecked() && !aborted)
        Prompts.askYesNo(
            Texts().FullEraseConfirm,
            [](bool yes) {
                if (yes)
                    MainForm->EraseStatisticsConfirmed();
            },
            {}, Prompter::Icon::Warning, Prompter::Default::No);

    if (multiPage)
        Download().WarnUnknownRecordFormat = true;
    int warnings = multiPage ? Download().RecordWarnings : 0;
    if (Download().RejectedRadarRecords > 0)
        warnings |= WarningInvalid;
    Download().RejectedRadarRecords = 0;
    if (warnings == 0)
        return;
    QString text;
    const std::pair<int, const QString*> listed[] = {
        {WarningInvalid, &Texts().InvalidDataRecord},
        {WarningDebugging, &Texts().DebuggingRecordUnits},
        {WarningMixedUnits, &Texts().MixedRecordUnits},
    };
    for (const auto& [bit, line] : listed) {
        if (warnings & bit) {
            text += *line + QLatin1Char('\n');
            warnings &= ~bit;
        }
    }
    if (warnings != 0)
        text += Texts().DataRecordError + QStringLiteral(": ") + QString::number(warnings) + QLatin1Char('\n');
    Download().RecordWarnings = 0;
    Prompts.message(text);
}

void TMainForm::RadarEraseReply(uint8_t status)
{
    SetStatusText(status == RadarReply::StatusError ? Texts().StatusError : Texts().StatusFinish);
    ProgressForm->close();
    if (status == RadarReply::StatusError) {
        WriteLog(QStringLiteral("Radar erase refused (status 0xff)\r\n"));
        Prompts.message(Texts().RadarEraseFailed);
        return;
    }
    Prompts.message(Texts().FullEraseOk);
}

void TMainForm::HandleInvalidRadarFrame(const QString& reason)
{
    if (Firmware().RadarBootState != 0 && TimeOut.Enabled() && (TimeOut.Tag == 1 || TimeOut.Tag == 2)) {
        WriteLog(QStringLiteral("Radar frame invalid: %1\r\n").arg(reason));
        RadarUploadFrameInvalid();
        return;
    }
    const bool pages = RadarPagesAwaited();
    const bool otherAwaited =
        TimeOut.Enabled() && (TimeOut.Tag == RadarReplyTag || TimeOut.Tag == 1 || TimeOut.Tag == 2 ||
                              (TimeOut.Tag == RadarEraseTag && Radar().AwaitedRadarReply == RadarReply::Acknowledge));
    if (!pages && !otherAwaited) {
        logDropped(*this, reason);
        return;
    }
    WriteLog(QStringLiteral("Radar frame invalid: %1\r\n").arg(reason));
    if (pages && Download().RadarPage != 0 && Download().PageRetries < MaxPageRetries) {
        ++Download().PageRetries;
        WriteLog(QStringLiteral("Download++ [2]\r\n"));
        SendRadarPageRequest();
        return;
    }
    TimeOut.setEnabled(false);
    TimeOut.Tag = 0;
    TimeOut.setInterval(DefaultTimeoutMs);
    EndExchange();
    SetStatusText(Texts().StatusTimeout);
    if (pages) {
        Download().LastPageReply.clear();
        Statistics().KeepInterruptedDownloadRows(true);
        Download().WarnUnknownRecordFormat = true;
        Download().RejectedRadarRecords = 0;
        Download().RadarPage = 0;
    }
    Prompts.message(Texts().StatusTimeout);
    ProgressForm->close();
}
