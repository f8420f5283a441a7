// The radar behind the sign, on the sign's line: what the program asks of it (its
// information, its data pages, the erase of its memory, each in a radar frame, and
// the deferred commands of ParancsTimer) and the replies RxTimer2 hands over, one
// checked frame at a time.
#include "service/RadarUnitLink.h"

#include "app/CodePage.h"
#include "app/DeferredPrompts.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/VclTimer.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/DataCollector.h"
#include "link/Exchange.h"
#include "link/MaintenanceCommands.h"
#include "link/RadarPages.h"
#include "link/SignState.h"
#include "link/SignText.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "service/RadarDataPages.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarFrame.h"
#include "service/RadarVariableWalk.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTableView>

#include <utility>

namespace {

constexpr int RadarInfoTimeoutMs = 4000;
constexpr int EraseTimeoutMs = 30000;
constexpr int ProgressStep = 10;
constexpr int ProgressTop = 100;
// RecordWarnings bits and their texts, in the order they are listed.
constexpr int WarningMixedUnits = 1;
constexpr int WarningDebugging = 2;
constexpr int WarningInvalid = 4;

bool isPageReply(uint8_t code)
{
    return code == RadarReply::Page || code == RadarReply::Pages;
}

// A late or unasked radar frame is dropped; the log hears of it at most once a second.
void logDropped(ReportSink& report, const QString& what)
{
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 1000)
        return;
    last.start();
    report.WriteLog(QStringLiteral("Radar frame dropped: %1\r\n").arg(what));
}

// The information request 0x0E, awaiting 0xF3.
Exchange radarInfoRequest(LineOperation operation, int waitMs)
{
    return RadarUnitLink::RadarRequest(operation, QByteArray(1, static_cast<char>(RadarCmd::Information)),
                                       RadarReply::Information, RadarReplyTag, waitMs);
}

QString hexCode(uint8_t code)
{
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

// A deferred command, as the log names it.
QString deferredName(int command)
{
    switch (command) {
    case RadarDeferredInfo:
        return QStringLiteral("The radar information");
    case DeferredStatisticsErase:
        return QStringLiteral("The erase of the statistics");
    case RadarDeferredErase:
        return QStringLiteral("The radar erase");
    default:
        return QStringLiteral("Radar command %1").arg(command);
    }
}

} // namespace

RadarUnitLink::RadarUnitLink(ReportSink& report, ControllerLink& link, MaintenanceCommands& maintenance,
                             SignState& sign, FirmwareUploadState& firmware, VclTimer& parancsTimer)
    : report_(report),
      link_(link),
      maintenance_(maintenance),
      sign_(sign),
      firmware_(firmware),
      parancsTimer_(parancsTimer)
{
}

void RadarUnitLink::ConnectParts(StatisticsDownload& statistics, RadarVariableWalk& variables,
                                 RadarFirmwareUpload& upload, QTableView& grid, DataTableModel& gridModel,
                                 QCheckBox& eraseAfterDownload, std::function<bool()> deferredMayGo)
{
    statistics_ = &statistics;
    variables_ = &variables;
    upload_ = &upload;
    grid_ = &grid;
    gridModel_ = &gridModel;
    eraseAfterDownload_ = &eraseAfterDownload;
    deferredMayGo_ = std::move(deferredMayGo);
}

Exchange RadarUnitLink::RadarRequest(LineOperation operation, QByteArrayView payload, uint8_t awaitedReply, int tag,
                                     int waitMs)
{
    return Exchange::Radar(operation, buildRadarFrame(payload), tag, awaitedReply, waitMs);
}

bool RadarUnitLink::SendRadarCommand(const Exchange& exchange)
{
    if (!link_.Begin(exchange))
        return false;
    // Whatever went before, the request in hand is no variable write.
    state_.RadarVarSetSent = 0;
    return true;
}

QByteArray RadarUnitLink::BuildRadarFrame(QByteArrayView payload)
{
    return buildRadarFrame(payload);
}

void RadarUnitLink::RequestRadarInfo(int intervalMs, LineOperation operation)
{
    SendRadarCommand(radarInfoRequest(operation, intervalMs));
}

void RadarUnitLink::ScheduleRadarInfo()
{
    state_.RadarCapabilityPending = true;
    state_.PendingRadarCommand |= RadarDeferredInfo;
    parancsTimer_.setEnabled(true);
    report_.Progress().ShowTemporaryCaption(report_.Texts().CaptionRadarSysInfo);
    report_.Progress().Show();
}

void RadarUnitLink::ScheduleRadarErase()
{
    state_.PendingRadarCommand |= RadarDeferredErase;
    parancsTimer_.setEnabled(true);
}

void RadarUnitLink::DeferStatisticsErase()
{
    report_.WriteLog(QStringLiteral("The erase of the statistics waits for the line.\r\n"));
    state_.PendingRadarCommand |= DeferredStatisticsErase;
    parancsTimer_.setEnabled(true);
}

void RadarUnitLink::SendDeferredCommand()
{
    parancsTimer_.setEnabled(false);
    const int command = nextDeferredCommand(state_.PendingRadarCommand);
    if (command == 0)
        return;
    // Never while another exchange has the line, nor under a question or in a window of
    // the user's: it waits its turn.
    if (!deferredMayGo_()) {
        if (!std::exchange(state_.DeferredWaitLogged, true))
            report_.WriteLog(QStringLiteral("%1 waits its turn.\r\n").arg(deferredName(command)));
        parancsTimer_.setEnabled(true);
        return;
    }
    state_.DeferredWaitLogged = false;
    state_.PendingRadarCommand &= ~command;
    switch (command) {
    case RadarDeferredInfo:
        // The connection's last step: once it is on the line its answer is the connection's,
        // so no window's exchange can end it; its reply or its timeout gives the line back.
        // Its turn may come after other exchanges changed the interval: it has a wait of its own.
        SendRadarCommand(radarInfoRequest(LineOperation::Connection, RadarInfoTimeoutMs).TakingLine());
        report_.Progress().SetLabel(statistics_->State().SavedProgressLabel);
        break;
    case DeferredStatisticsErase:
        maintenance_.KvdErase();
        break;
    case RadarDeferredErase:
        RadarErase();
        break;
    default:
        report_.WriteLog(QStringLiteral("Unknown Razovud radar command: %1\r\n").arg(command));
        break;
    }
    // The next one after this one, in its turn.
    if (state_.PendingRadarCommand != 0)
        parancsTimer_.setEnabled(true);
}

void RadarUnitLink::DropDeferredCommands()
{
    const int32_t dropped = std::exchange(state_.PendingRadarCommand, 0);
    parancsTimer_.setEnabled(false);
    state_.DeferredWaitLogged = false;
    if ((dropped & (DeferredStatisticsErase | RadarDeferredErase)) == 0)
        return;
    report_.WriteLog(QStringLiteral("Erase not sent: a new connection began.\r\n"));
    report_.Prompts().message(report_.Texts().EraseNotSent);
}

void RadarUnitLink::SendRadarPageRequest(bool takingLine)
{
    const DownloadState& download = statistics_->State();
    const bool multiPage = download.RadarMultiPage != 0;
    Exchange request = RadarRequest(LineOperation::RadarDownload,
                                    RadarPageRequest(download.RadarPage, multiPage, download.RadarPagesPerRequest),
                                    multiPage ? RadarReply::Pages : RadarReply::Page, RadarPageTag,
                                    multiPage ? MultiPageTimeoutMs : SinglePageTimeoutMs);
    if (takingLine)
        request.TakingLine();
    SendRadarCommand(request);
}

void RadarUnitLink::ResendRadarPageRequest()
{
    // The same request for the same page, its wait afresh by the paging mode.
    SendRadarPageRequest();
}

void RadarUnitLink::StartRadarPages()
{
    if (!state_.RadarCapabilityPending) {
        SendRadarPageRequest();
        return;
    }
    // The download asks for it now: the connection's deferred request is not needed.
    state_.PendingRadarCommand &= ~RadarDeferredInfo;
    if (state_.PendingRadarCommand == 0)
        parancsTimer_.setEnabled(false);
    report_.WriteLog(QStringLiteral("Radar paging capability asked before the download\r\n"));
    RequestRadarInfo(RadarInfoTimeoutMs, LineOperation::RadarDownload);
    link_.Exchange().RadarPagesAfterInfo = true;
}

void RadarUnitLink::RadarErase()
{
    if (!SendRadarCommand(RadarRequest(LineOperation::None, QByteArray(1, static_cast<char>(RadarCmd::Erase)),
                                       RadarReply::Acknowledge, RadarEraseTag, EraseTimeoutMs)))
        return;
    statistics_->State().PageRetries = 0;
    statistics_->State().RadarPage = 0;
    report_.Progress().SetLayout(ProgressLayout::RadarErase);
    report_.Progress().Show();
}

bool RadarUnitLink::RadarPagesAwaited() const
{
    return isPageReply(state_.AwaitedRadarReply) && link_.WaitRunning() && link_.AwaitedReply() == RadarPageTag;
}

void RadarUnitLink::HandleRadarReply(QByteArrayView frame)
{
    const QByteArrayView payload = frame.sliced(1, frame.size() - RadarFrameOverhead);
    const auto code = static_cast<uint8_t>(payload[0]);
    // Set only while the last radar command was a variable write.
    const bool variableAck = state_.RadarVarSetSent != 0;

    switch (code) {
    case RadarReply::Information:
        if (state_.AwaitedRadarReply != code || !link_.WaitRunning() || link_.AwaitedReply() != RadarReplyTag)
            break;
        link_.Answered();
        state_.AwaitedRadarReply = 0;
        RadarInfoReply(frame);
        return;
    case RadarReply::Page:
    case RadarReply::Pages:
        if (state_.AwaitedRadarReply != code || !RadarPagesAwaited())
            break;
        // A reply equal to one taken before waits until the line shows whether it answers
        // this request or is a late copy (a retry crossed it, the line delivered it twice).
        if (!statistics_->TakeAnswer(frame))
            return;
        link_.Answered();
        RadarPageReply(frame);
        return;
    case RadarReply::Acknowledge:
        // A variable read answered with an acknowledge: the radar refused it.
        if (variableAck || state_.AwaitedRadarReply == RadarReply::Variable) {
            variables_->RadarVariableReply(payload);
            return;
        }
        if (state_.AwaitedRadarReply != code)
            break;
        if (link_.AwaitedReply() == RadarEraseTag)
            link_.Answered();
        state_.AwaitedRadarReply = 0;
        RadarEraseReply(payload.size() > 1 ? static_cast<uint8_t>(payload[1]) : RadarReply::StatusError);
        return;
    case RadarReply::Variable:
        variables_->RadarVariableReply(payload);
        return;
    case RadarReply::Bootloader:
        upload_->RadarBootloaderStep(payload);
        return;
    default:
        break;
    }
    logDropped(report_, QStringLiteral("reply %1 not awaited").arg(hexCode(code)));
}

void RadarUnitLink::RadarInfoReply(QByteArrayView frame)
{
    const QString text = CodePage::toUnicode(radarInfoText(frame));
    report_.SetStatusText(report_.Texts().StatusFinish);
    if (link_.Exchange().RadarInfoRequested) {
        link_.Exchange().RadarInfoRequested = false;
        report_.Prompts().message(SignText::visible(text, SignText::LineBreaks::Keep));
        return;
    }
    report_.WriteLog(SignText::visible(text, SignText::LineBreaks::Blank) + QStringLiteral("\r\n"));
    statistics_->State().RadarMultiPage = radarInfoMultiPage(frame.sliced(2, frame.size() - 5)) ? 1 : 0;
    if (statistics_->State().RadarMultiPage) {
        statistics_->State().RadarPagesPerRequest = statistics_->State().RazovudPages;
        report_.SetStatusText(report_.Texts().RazovudMultiPage);
    } else {
        statistics_->State().RadarPagesPerRequest = 1;
        report_.SetStatusText(report_.Texts().RazovudSinglePage);
    }
    state_.RadarCapabilityPending = false;
    if (std::exchange(link_.Exchange().RadarPagesAfterInfo, false)) {
        // A download asked: its pages go on in the mode just learnt, in its own window,
        // unless the user gave it up meanwhile.
        if (!statistics_->EndIfAbortedBeforeRecords(QStringLiteral("Download aborted before its pages.\r\n")))
            SendRadarPageRequest();
        return;
    }
    link_.GiveBackLine(LineOperation::Connection);
    report_.Progress().Close();
    report_.Progress().SetLabel(statistics_->State().SavedProgressLabel);
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
}

void RadarUnitLink::RadarPageReply(QByteArrayView frame)
{
    const auto code = static_cast<uint8_t>(frame[1]);
    const bool multiPage = code == RadarReply::Pages;
    if (!radarReplyHasRecords(frame)) {
        EndRadarDownload(multiPage);
        return;
    }
    // The user's Abort: this reply is the last; its records are kept too.
    const bool stopHere = statistics_->State().AbortDownload;
    const int replyPage = statistics_->State().RadarPage;
    const int next = replyPage + (multiPage ? radarPagesReceived(frame) : 1);
    statistics_->State().PageRetries = 0;
    // Every page has been read once past the last one: nothing beyond it is asked for.
    const bool lastRead = next > RadarLastPage;
    if (!lastRead && !stopHere) {
        // The next page is asked for first: its bytes cross the line while this reply's
        // records are kept.
        statistics_->State().RadarPage = static_cast<uint16_t>(next);
        report_.Progress().SetPageText(QString::number(statistics_->State().RadarPage));
        const int bar = report_.Progress().Position() + ProgressStep;
        report_.Progress().SetPosition(bar >= ProgressTop ? 0 : bar);
        SendRadarPageRequest();
    }
    keepPageRecords(frame, replyPage);
    if (lastRead)
        statistics_->State().RadarPage = static_cast<uint16_t>(RadarLastPage);
    if (lastRead || stopHere)
        EndRadarDownload(multiPage);
}

void RadarUnitLink::KeepPageRecords(QByteArrayView frame)
{
    if (frame.size() > 2 && radarReplyHasRecords(frame))
        keepPageRecords(frame, statistics_->State().RadarPage);
}

void RadarUnitLink::keepPageRecords(QByteArrayView frame, int replyPage)
{
    const bool multiPage = static_cast<uint8_t>(frame[1]) == RadarReply::Pages;
    const RadarPageScan scan =
        multiPage ? scanMultiPage(frame, statistics_->State().RadarPagesPerRequest) : scanSinglePage(frame);
    for (int version : scan.unknownVersions) {
        report_.WriteLog(QStringLiteral("Unknown Razovud record format version: %1\r\n").arg(version));
        if (statistics_->State().WarnUnknownRecordFormat) {
            report_.Prompts().message(report_.Texts().UnknownRecordFormat);
            statistics_->State().WarnUnknownRecordFormat = false;
        }
    }
    for (int i = 0; i < scan.zeroLengthRecords; ++i)
        report_.WriteLog(QStringLiteral("Radar data length error: 0\r\n"));
    for (const RadarRecordSpan& record : scan.records)
        statistics_->AddRadarRecord(reinterpret_cast<const uint8_t*>(frame.data()) + record.offset,
                                    record.dataBytes);
    for (const RadarPageScan::Broken& broken : scan.brokenRecords) {
        ++statistics_->State().RejectedRadarRecords;
        report_.WriteLog(QStringLiteral("Radar data record of length %1 does not fit its page (page %2 of the reply "
                                        "from page %3), the rest of that page is skipped.\r\n")
                             .arg(broken.length)
                             .arg((broken.offset - 2) / RadarPageBytes)
                             .arg(replyPage));
    }
}

void RadarUnitLink::EndRadarDownload(bool multiPage)
{
    // An answer still held (Abort behind a broken frame) was never shown a copy.
    statistics_->KeepHeldAnswer(true);
    state_.AwaitedRadarReply = 0;
    report_.SetStatusText(report_.Texts().StatusFinish);
    statistics_->State().RadarPage = 0;
    report_.Progress().SetPageText(QString());
    report_.Progress().Close();
    statistics_->State().UnsavedData = true;
    link_.GiveBackLine(LineOperation::RadarDownload);
    // The user's Abort: what came is kept, but the sign is not offered for erasing.
    const bool aborted = statistics_->State().AbortDownload;
    statistics_->State().AbortDownload = false;
    // The Abort's short wait is no interval for the requests after it.
    if (aborted)
        link_.Interrupted();
    report_.WriteLog(multiPage ? QStringLiteral("Download completed, processing data.\r\n")
                             : QStringLiteral("Download completed, data processing.\r\n"));

    using RowProcessing = StatisticsDownload::RowProcessing;
    const RowProcessing processed = statistics_->ProcessRadarRecords();
    if (processed != RowProcessing::NotCorrectable && gridModel_->RowCount() > 2)
        grid_->setCurrentIndex(gridModel_->index(0, 0));
    // Stopped while its rows were built: that end has said what the table holds.
    if (aborted && processed != RowProcessing::Aborted)
        report_.Prompts().message(report_.Texts().DownloadAborted);
    if (processed == RowProcessing::NotCorrectable)
        report_.Prompts().message(report_.Texts().Rosszradarfw);
    // Rows the user stopped from being built exist only on the sign.
    else if (processed == RowProcessing::Done && eraseAfterDownload_->isChecked() && !aborted)
        report_.Prompts().askYesNo(
            report_.Texts().FullEraseConfirm,
            [&maintenance = maintenance_](bool yes) {
                if (yes)
                    maintenance.EraseStatisticsConfirmed();
            },
            {}, Prompter::Icon::Warning, Prompter::Default::No);

    if (multiPage)
        statistics_->State().WarnUnknownRecordFormat = true;
    int warnings = multiPage ? statistics_->State().RecordWarnings : 0;
    if (statistics_->State().RejectedRadarRecords > 0)
        warnings |= WarningInvalid;
    statistics_->State().RejectedRadarRecords = 0;
    if (warnings == 0)
        return;
    QString text;
    const std::pair<int, const QString*> listed[] = {
        {WarningInvalid, &report_.Texts().InvalidDataRecord},
        {WarningDebugging, &report_.Texts().DebuggingRecordUnits},
        {WarningMixedUnits, &report_.Texts().MixedRecordUnits},
    };
    for (const auto& [bit, line] : listed) {
        if (warnings & bit) {
            text += *line + QLatin1Char('\n');
            warnings &= ~bit;
        }
    }
    if (warnings != 0)
        text +=
            report_.Texts().DataRecordError + QStringLiteral(": ") + QString::number(warnings) + QLatin1Char('\n');
    statistics_->State().RecordWarnings = 0;
    report_.Prompts().message(text);
}

void RadarUnitLink::RadarEraseReply(uint8_t status)
{
    report_.SetStatusText(status == RadarReply::StatusError ? report_.Texts().StatusError
                                                           : report_.Texts().StatusFinish);
    report_.Progress().Close();
    if (status == RadarReply::StatusError) {
        report_.WriteLog(QStringLiteral("Radar erase refused (status 0xff)\r\n"));
        report_.Prompts().message(report_.Texts().RadarEraseFailed);
        return;
    }
    report_.Prompts().message(report_.Texts().FullEraseOk);
}

void RadarUnitLink::HandleInvalidRadarFrame(const QString& reason)
{
    if (firmware_.RadarBootState != 0 && link_.WaitRunning() && AwaitTag::isRadarUpload(link_.AwaitedReply())) {
        report_.WriteLog(QStringLiteral("Radar frame invalid: %1\r\n").arg(reason));
        upload_->RadarUploadFrameInvalid();
        return;
    }
    const bool pages = RadarPagesAwaited();
    const bool otherAwaited =
        link_.WaitRunning() &&
        (link_.AwaitedReply() == RadarReplyTag || AwaitTag::isRadarUpload(link_.AwaitedReply()) ||
         (link_.AwaitedReply() == RadarEraseTag && state_.AwaitedRadarReply == RadarReply::Acknowledge));
    if (!pages && !otherAwaited) {
        logDropped(report_, reason);
        return;
    }
    report_.WriteLog(QStringLiteral("Radar frame invalid: %1\r\n").arg(reason));
    // After the user's Abort no page is asked again: the download ends with what came.
    if (pages && statistics_->State().AbortDownload) {
        link_.Interrupted();
        EndRadarDownload(statistics_->State().RadarMultiPage != 0);
        return;
    }
    if (pages && statistics_->State().RadarPage != 0 && statistics_->State().PageRetries < MaxPageRetries) {
        ++statistics_->State().PageRetries;
        report_.WriteLog(QStringLiteral("Download++ [2]\r\n"));
        SendRadarPageRequest();
        return;
    }
    link_.Interrupted();
    link_.EndExchange();
    report_.SetStatusText(report_.Texts().StatusTimeout);
    if (pages) {
        statistics_->KeepInterruptedDownloadRows(true);
        statistics_->State().WarnUnknownRecordFormat = true;
        statistics_->State().RejectedRadarRecords = 0;
        statistics_->State().RadarPage = 0;
    }
    report_.Prompts().message(report_.Texts().StatusTimeout);
    report_.Progress().Close();
}

bool RadarUnitLink::RetryPageAfterTimeout()
{
    // Only the radar's own collector knows page requests, and past the last page
    // there is nothing left to ask for.
    if (link_.AwaitedReply() != RadarPageTag || !DataCollector::isRadarCollector(sign_.DataCollectorCode) ||
        statistics_->State().PageRetries >= MaxPageRetries || statistics_->State().RadarPage >= RadarPageCount ||
        statistics_->State().AbortDownload)
        return false;
    ResendRadarPageRequest();
    ++statistics_->State().PageRetries;
    report_.WriteLog(QStringLiteral("Download++\r\n"));
    return true;
}
