// The radar reply processor: RxTimer2 takes over from the receive tick when a
// radar frame has come, checks the one frame in RxBuffer, handles it, and
// hands the line back to the receive tick however it ends.
#include "app/MainForm.h"

#include "app/CodePage.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/DataCollector.h"
#include "link/MaintenanceCommands.h"
#include "link/RadarPages.h"
#include "link/SignState.h"
#include "link/SignText.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarDataPages.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarFrame.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"

#include <QElapsedTimer>

#include <utility>

namespace {

// Each page reply moves the progress bar on by ProgressStep, and it wraps to 0 on reaching
// ProgressTop. For example, position 90 plus 10 gives 100, which is at the top, so the bar shows
// 0.
constexpr int ProgressStep = 10;
constexpr int ProgressTop = 100;
// RecordWarnings bits and their texts, in the order they are listed.
constexpr int WarningMixedUnits = 1;
constexpr int WarningDebugging = 2;
// Each warning is a single bit, so they combine without overlap. WarningInvalid is also set in
// EndRadarDownload, from the count of rejected records rather than from RecordWarnings.
constexpr int WarningInvalid = 4;

// Whatever the handling did, the buffer is emptied and the receive tick runs again.
class ResumeReceiveTick
{
public:
    // Holds only a reference, so the form must outlive the guard.
    explicit ResumeReceiveTick(TMainForm& form)
        : form_(form)
    {
    }
    // Runs on every way out of RxTimer2Timer, including the early return for an invalid frame.
    ~ResumeReceiveTick()
    {
        // The buffer and its length are both cleared so that the next frame is assembled from
        // empty.
        form_.Connection().RxBuffer.clear();
        form_.Connection().RxLength = 0;
        form_.RxTimer2.setEnabled(false);
        // The pace is read after the handling. A reply that ended the firmware upload has already
        // cleared RadarFirmwareMode, so the receive tick resumes at the normal interval.
        form_.RxTimer.setInterval(form_.Firmware().RadarFirmwareMode ? form_.Connection().RxIntervalSlow
                                                                     : form_.Connection().RxIntervalNormal);
        form_.RxTimer.setEnabled(true);
    }
    // Not copyable, so the receive tick is resumed exactly once.
    ResumeReceiveTick(const ResumeReceiveTick&) = delete;
    ResumeReceiveTick& operator=(const ResumeReceiveTick&) = delete;

private:
    TMainForm& form_;
};

// Single-page and multi-page replies are treated alike when checking what is awaited.
bool isPageReply(uint8_t code)
{
    return code == RadarReply::Page || code == RadarReply::Pages;
}

// A late or unasked radar frame is dropped; the log hears of it at most once a second.
void logDropped(TMainForm& form, const QString& what)
{
    // Shared by every caller and every reason. The first call finds it invalid and logs. After
    // that, anything within 1000 ms of the last logged frame is silent, whatever its reason.
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 1000)
        return;
    last.start();
    form.WriteLog(QStringLiteral("Radar frame dropped: %1\r\n").arg(what));
}

// Two zero-padded hex digits, so code 10 gives "0x0a".
QString hexCode(uint8_t code)
{
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

} // namespace

void TMainForm::RxTimer2Timer()
{
    // Created first, so every return below still empties the buffer and restarts the receive tick.
    const ResumeReceiveTick resume(*this);
    RxTimer2.setEnabled(false);
    // The view never reaches past the bytes actually buffered, even if RxLength claims more.
    const qsizetype held = std::min<qsizetype>(Connection().RxLength, Connection().RxBuffer.size());
    const RadarFrameCheck check = checkRadarFrame(QByteArrayView(Connection().RxBuffer).first(held));
    if (!check.valid()) {
        RadarUnit().HandleInvalidRadarFrame(QString::fromLatin1(radarFrameFaultText(check.fault)));
        return;
    }
    // The frame the check returns can differ in size from what came over the line, so both lengths
    // are kept.
    Connection().RxLength = static_cast<uint32_t>(check.frame.size());
    Connection().RadarFrameLength = static_cast<uint32_t>(check.wireLength);
    RadarUnit().HandleRadarReply(check.frame);
}

bool RadarUnitLink::RadarPagesAwaited() const
{
    // Page replies are awaited only when all three agree: the awaited reply code, a running
    // timeout and the link's RadarPageTag.
    return isPageReply(state_.AwaitedRadarReply) && form_.TimeOut.Enabled() &&
           form_.Link().AwaitedReply() == RadarPageTag;
}

void RadarUnitLink::HandleRadarReply(QByteArrayView frame)
{
    // The payload drops the first byte and the rest of the frame overhead, so payload[0] is the
    // reply code and equals frame[1].
    const QByteArrayView payload = frame.sliced(1, frame.size() - RadarFrameOverhead);
    const auto code = static_cast<uint8_t>(payload[0]);
    // Set only while the last radar command was a variable write.
    const bool variableAck = state_.RadarVarSetSent != 0;

    switch (code) {
    case RadarReply::Information:
        // An information reply nobody asked for falls through to the rate-limited drop log.
        if (state_.AwaitedRadarReply != code || !form_.TimeOut.Enabled() ||
            form_.Link().AwaitedReply() != RadarReplyTag)
            break;
        // The timeout and the awaited code are cleared before handling, since RadarInfoReply may
        // send the first page request.
        form_.TimeOut.setEnabled(false);
        state_.AwaitedRadarReply = 0;
        RadarInfoReply(frame);
        return;
    case RadarReply::Page:
    case RadarReply::Pages:
        // The code must match exactly: a single-page reply is not taken while multi-page replies
        // are awaited, nor the other way round.
        if (state_.AwaitedRadarReply != code || !RadarPagesAwaited())
            break;
        // The same reply once more is the answer to a request before this one (a retry
        // crossed it on the line): this request still awaits its own.
        if (frame == QByteArrayView(form_.Statistics().State().LastPageReply)) {
            form_.WriteLog(QStringLiteral("Repeated radar page reply dropped\r\n"));
            return;
        }
        // The frame is stored before it is handled, so an identical frame arriving next is
        // recognised as a repeat.
        form_.TimeOut.setEnabled(false);
        form_.Statistics().State().LastPageReply = frame.toByteArray();
        RadarPageReply(frame);
        return;
    case RadarReply::Acknowledge:
        // A variable read answered with an acknowledge: the radar refused it.
        if (variableAck || state_.AwaitedRadarReply == RadarReply::Variable) {
            form_.RadarVariables().RadarVariableReply(payload);
            return;
        }
        if (state_.AwaitedRadarReply != code)
            break;
        // The controller's own 'u' may have stopped the shared tag first.
        if (form_.Link().AwaitedReply() == RadarEraseTag)
            form_.TimeOut.setEnabled(false);
        state_.AwaitedRadarReply = 0;
        // A reply without a status byte counts as StatusError.
        RadarEraseReply(payload.size() > 1 ? static_cast<uint8_t>(payload[1]) : RadarReply::StatusError);
        return;
    case RadarReply::Variable:
        // Variable replies are passed on without an awaited check here; RadarVariableReply judges
        // them.
        form_.RadarVariables().RadarVariableReply(payload);
        return;
    case RadarReply::Bootloader:
        // RadarBootloaderStep makes its own check of whether the answer is awaited.
        form_.RadarUpload().RadarBootloaderStep(payload);
        return;
    default:
        break;
    }
    // Every case that breaks out of the switch ends here.
    logDropped(form_, QStringLiteral("reply %1 not awaited").arg(hexCode(code)));
}

void RadarUnitLink::RadarInfoReply(QByteArrayView frame)
{
    const QString text = CodePage::toUnicode(radarInfoText(frame));
    form_.SetStatusText(form_.Texts().StatusFinish);
    // A reply the user asked for is only shown. The multi-page mode and the pending download are
    // left untouched.
    if (form_.Link().Exchange().RadarInfoRequested) {
        form_.Link().Exchange().RadarInfoRequested = false;
        form_.Prompts().message(SignText::visible(text, SignText::LineBreaks::Keep));
        return;
    }
    form_.WriteLog(SignText::visible(text, SignText::LineBreaks::Blank) + QStringLiteral("\r\n"));
    form_.Statistics().State().RadarMultiPage = radarInfoMultiPage(frame.sliced(2, frame.size() - 5)) ? 1 : 0;
    if (form_.Statistics().State().RadarMultiPage) {
        // In multi-page mode each request covers RazovudPages pages; otherwise each covers one
        // page.
        form_.Statistics().State().RadarPagesPerRequest = form_.Statistics().State().RazovudPages;
        form_.SetStatusText(QStringLiteral("OK (Razovud Multipage)"));
    } else {
        form_.Statistics().State().RadarPagesPerRequest = 1;
        form_.SetStatusText(QStringLiteral("OK (Razovud Single Page)"));
    }
    state_.RadarCapabilityPending = false;
    // The flag is read and cleared in one step, so a later information reply cannot restart the
    // download.
    if (std::exchange(form_.Link().Exchange().RadarPagesAfterInfo, false)) {
        // A download asked: its pages go on in the mode just learnt, in its own window,
        // unless the user gave it up meanwhile.
        if (!form_.Statistics().EndIfAbortedBeforeRecords(QStringLiteral("Download aborted before its pages.\r\n")))
            SendRadarPageRequest();
        return;
    }
    form_.Progress().Close();
    form_.Progress().SetLabel(form_.Statistics().State().SavedProgressLabel);
    form_.ShowInfoPopup(form_.Texts().PopupFinish);
}

void RadarUnitLink::RadarPageReply(QByteArrayView frame)
{
    const auto code = static_cast<uint8_t>(frame[1]);
    const bool multiPage = code == RadarReply::Pages;
    // A reply without records, or the user's Abort, ends the download and keeps what was collected
    // so far.
    if (!radarReplyHasRecords(frame) || form_.Link().Exchange().AbortDownload) {
        EndRadarDownload(multiPage);
        return;
    }
    const RadarPageScan scan =
        multiPage ? scanMultiPage(frame, form_.Statistics().State().RadarPagesPerRequest) : scanSinglePage(frame);
    // Taken before RadarPage moves on, so the broken-record log names the page the reply started
    // from.
    const int replyPage = form_.Statistics().State().RadarPage;
    // A multi-page reply advances by the pages it carried, a single-page reply by one. For
    // example, RadarPage 40 with 4 pages received gives 44.
    const int next = form_.Statistics().State().RadarPage + (multiPage ? radarPagesReceived(frame) : 1);
    form_.Statistics().State().PageRetries = 0;
    // Every page has been read once past the last one: nothing beyond it is asked for.
    const bool lastRead = next > RadarLastPage;
    if (!lastRead) {
        // The next page is asked for first: its bytes cross the line while this reply's
        // records are kept.
        form_.Statistics().State().RadarPage = static_cast<uint16_t>(next);
        form_.Progress().SetPageText(QString::number(form_.Statistics().State().RadarPage));
        const int bar = form_.Progress().Position() + ProgressStep;
        form_.Progress().SetPosition(bar >= ProgressTop ? 0 : bar);
        SendRadarPageRequest();
    }
    for (int version : scan.unknownVersions) {
        form_.WriteLog(QStringLiteral("Unknown Razovud record format version: %1\r\n").arg(version));
        // The popup is shown once per download, while the log still lists each unknown version.
        if (form_.Statistics().State().WarnUnknownRecordFormat) {
            form_.Prompts().message(form_.Texts().UnknownRecordFormat);
            form_.Statistics().State().WarnUnknownRecordFormat = false;
        }
    }
    for (int i = 0; i < scan.zeroLengthRecords; ++i)
        form_.WriteLog(QStringLiteral("Radar data length error: 0\r\n"));
    // Record offsets are relative to the start of the whole frame.
    for (const RadarRecordSpan& record : scan.records)
        form_.Statistics().AddRadarRecord(reinterpret_cast<const uint8_t*>(frame.data()) + record.offset,
                                          record.dataBytes);
    for (const RadarPageScan::Broken& broken : scan.brokenRecords) {
        ++form_.Statistics().State().RejectedRadarRecords;
        form_.WriteLog(QStringLiteral("Radar data record of length %1 does not fit its page (page %2 of the reply "
                                      "from page %3), the rest of that page is skipped.\r\n")
                           .arg(broken.length)
                           .arg((broken.offset - 2) / RadarPageBytes)
                           .arg(replyPage));
    }
    if (lastRead) {
        form_.Statistics().State().RadarPage = static_cast<uint16_t>(RadarLastPage);
        EndRadarDownload(multiPage);
    }
}

void RadarUnitLink::EndRadarDownload(bool multiPage)
{
    // With nothing awaited, a late page reply is dropped from now on.
    state_.AwaitedRadarReply = 0;
    form_.SetStatusText(form_.Texts().StatusFinish);
    form_.Statistics().State().RadarPage = 0;
    form_.Progress().SetPageText(QString());
    form_.Progress().Close();
    form_.Statistics().State().UnsavedData = true;
    form_.Link().GiveBackLine(LineOperation::RadarDownload);
    // The user's Abort: what came is kept, but the sign is not offered for erasing.
    const bool aborted = form_.Link().Exchange().AbortDownload;
    form_.Link().Exchange().AbortDownload = false;
    // Cleared so the first reply of the next download is not mistaken for a repeat.
    form_.Statistics().State().LastPageReply.clear();
    form_.WriteLog(multiPage ? QStringLiteral("Download completed, processing data.\r\n")
                             : QStringLiteral("Download completed, data processing.\r\n"));

    using RowProcessing = StatisticsDownload::RowProcessing;
    const RowProcessing processed = form_.Statistics().ProcessRadarRecords();
    // The first cell is selected only when the rows could be processed and more than two exist.
    if (processed != RowProcessing::NotCorrectable && form_.Grid()->RowCount() > 2)
        form_.AdatokGrid->setCurrentIndex(form_.Grid()->index(0, 0));
    if (aborted)
        form_.Prompts().message(form_.Texts().DownloadAborted);
    if (processed == RowProcessing::NotCorrectable)
        form_.Prompts().message(form_.Texts().Rosszradarfw);
    // Rows the user stopped from being built exist only on the sign.
    else if (processed == RowProcessing::Done && form_.CheckBoxDelete->isChecked() && !aborted)
        form_.Prompts().askYesNo(
            form_.Texts().FullEraseConfirm,
            [](bool yes) {
                // Answered later from the prompt; only a yes starts the erase.
                if (yes)
                    MainForm->Maintenance().EraseStatisticsConfirmed();
            },
            {}, Prompter::Icon::Warning, Prompter::Default::No);

    // Re-arms the once-per-download popup for unknown record formats.
    if (multiPage)
        form_.Statistics().State().WarnUnknownRecordFormat = true;
    // Only multi-page downloads collect RecordWarnings; a single-page download starts from 0.
    int warnings = multiPage ? form_.Statistics().State().RecordWarnings : 0;
    if (form_.Statistics().State().RejectedRadarRecords > 0)
        warnings |= WarningInvalid;
    form_.Statistics().State().RejectedRadarRecords = 0;
    if (warnings == 0)
        return;
    QString text;
    // This order sets the order of the lines in the message.
    const std::pair<int, const QString*> listed[] = {
        {WarningInvalid, &form_.Texts().InvalidDataRecord},
        {WarningDebugging, &form_.Texts().DebuggingRecordUnits},
        {WarningMixedUnits, &form_.Texts().MixedRecordUnits},
    };
    // Each listed bit is cleared once it is shown, and any bits left over are printed as a number.
    // For example, 11 (8|2|1) gives the debugging line, the mixed-units line, then
    // "DataRecordError: 8".
    for (const auto& [bit, line] : listed) {
        if (warnings & bit) {
            text += *line + QLatin1Char('\n');
            warnings &= ~bit;
        }
    }
    if (warnings != 0)
        text +=
            form_.Texts().DataRecordError + QStringLiteral(": ") + QString::number(warnings) + QLatin1Char('\n');
    // Cleared so the next download starts without warnings.
    form_.Statistics().State().RecordWarnings = 0;
    form_.Prompts().message(text);
}

void RadarUnitLink::RadarEraseReply(uint8_t status)
{
    // Only StatusError counts as a failure; any other status is reported as a finished erase.
    form_.SetStatusText(status == RadarReply::StatusError ? form_.Texts().StatusError : form_.Texts().StatusFinish);
    form_.Progress().Close();
    if (status == RadarReply::StatusError) {
        form_.WriteLog(QStringLiteral("Radar erase refused (status 0xff)\r\n"));
        form_.Prompts().message(form_.Texts().RadarEraseFailed);
        return;
    }
    form_.Prompts().message(form_.Texts().FullEraseOk);
}

void RadarUnitLink::HandleInvalidRadarFrame(const QString& reason)
{
    // An awaited firmware upload answer takes precedence over every other reading of the invalid
    // frame.
    if (form_.Firmware().RadarBootState != 0 && form_.TimeOut.Enabled() &&
        AwaitTag::isRadarUpload(form_.Link().AwaitedReply())) {
        form_.WriteLog(QStringLiteral("Radar frame invalid: %1\r\n").arg(reason));
        form_.RadarUpload().RadarUploadFrameInvalid();
        return;
    }
    const bool pages = RadarPagesAwaited();
    const bool otherAwaited =
        form_.TimeOut.Enabled() &&
        (form_.Link().AwaitedReply() == RadarReplyTag || AwaitTag::isRadarUpload(form_.Link().AwaitedReply()) ||
         (form_.Link().AwaitedReply() == RadarEraseTag && state_.AwaitedRadarReply == RadarReply::Acknowledge));
    // An invalid frame that nothing was waiting for is only logged, at the rate-limited pace.
    if (!pages && !otherAwaited) {
        logDropped(form_, reason);
        return;
    }
    form_.WriteLog(QStringLiteral("Radar frame invalid: %1\r\n").arg(reason));
    // A page request is retried only past page 0 and below MaxPageRetries. Otherwise the exchange
    // ends as a timeout.
    if (pages && form_.Statistics().State().RadarPage != 0 && form_.Statistics().State().PageRetries < MaxPageRetries) {
        ++form_.Statistics().State().PageRetries;
        form_.WriteLog(QStringLiteral("Download++ [2]\r\n"));
        SendRadarPageRequest();
        return;
    }
    form_.TimeOut.setEnabled(false);
    form_.Link().SetAwaitedReply(0);
    // The timeout returns to its default interval for the next exchange.
    form_.TimeOut.setInterval(DefaultTimeoutMs);
    form_.Link().EndExchange();
    form_.SetStatusText(form_.Texts().StatusTimeout);
    if (pages) {
        form_.Statistics().State().LastPageReply.clear();
        // An interrupted page download keeps the rows it already built. The per-download counters
        // and the page are reset for the next one.
        form_.Statistics().KeepInterruptedDownloadRows(true);
        form_.Statistics().State().WarnUnknownRecordFormat = true;
        form_.Statistics().State().RejectedRadarRecords = 0;
        form_.Statistics().State().RadarPage = 0;
    }
    form_.Prompts().message(form_.Texts().StatusTimeout);
    form_.Progress().Close();
}

// Returns false when no retry is made, which leaves the timeout's handling to the caller.
bool RadarUnitLink::RetryPageAfterTimeout()
{
    // Only the radar's own collector knows page requests, and past the last page
    // there is nothing left to ask for.
    if (!DataCollector::isRadarCollector(form_.Sign().DataCollectorCode) ||
        form_.Statistics().State().PageRetries >= MaxPageRetries || form_.Statistics().State().RadarPage >= RadarPageCount ||
        form_.Link().Exchange().AbortDownload)
        return false;
    // The request is resent before the retry is counted, so the first retry logs with PageRetries
    // at 1.
    ResendRadarPageRequest();
    ++form_.Statistics().State().PageRetries;
    form_.WriteLog(QStringLiteral("Download++\r\n"));
    return true;
}
