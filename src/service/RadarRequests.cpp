// What the program asks of the radar behind the sign: its information, its
// data pages and the erase of its memory, each in a radar frame on the sign's
// line; and the deferred radar commands of ParancsTimer.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/ControllerLink.h"
#include "link/RadarPages.h"
#include "service/RadarCodes.h"
#include "service/RadarFrame.h"
#include "service/RadarUnitLink.h"

#include <algorithm>

namespace {

constexpr int RadarInfoTimeoutMs = 4000;
constexpr int EraseTimeoutMs = 30000;

} // namespace

// Writes the frame first, then records what the request awaits, so a radar reply with any other
// code counts as a late one. Clearing RadarVarSetSent keeps a later acknowledge from being taken
// as the answer to a variable write. An interval of zero or less leaves TimeOut's current interval
// as it is.
void RadarUnitLink::SendRadarCommand(QByteArrayView payload, uint8_t awaitedReply, int tag, int intervalMs)
{
    form_.Link().WritePort(BuildRadarFrame(payload));
    state_.AwaitedRadarReply = awaitedReply;
    state_.RadarVarSetSent = 0;
    form_.Link().SetAwaitedReply(tag);
    if (intervalMs > 0)
        form_.TimeOut.setInterval(intervalMs);
    form_.TimeOut.setEnabled(true);
    form_.SetStatusText(form_.Texts().StatusProgress);
}

QByteArray RadarUnitLink::BuildRadarFrame(QByteArrayView payload)
{
    return buildRadarFrame(payload);
}

// Sends the single byte RadarCmd::Information and awaits the information reply under
// RadarReplyTag.
void RadarUnitLink::RequestRadarInfo(int intervalMs)
{
    SendRadarCommand(QByteArray(1, static_cast<char>(RadarCmd::Information)), RadarReply::Information,
                     RadarReplyTag, intervalMs);
}

void TMainForm::MenuRazovudReadClick()
{
    Link().BeginUserExchange();
    RadarUnit().RequestRadarInfo();
    // Set after sending, so the information reply that comes back is known to be the one the user
    // asked for from the menu.
    Link().Exchange().RadarInfoRequested = true;
}

// Marks the paging capability as unknown, so StartRadarPages asks for it before a download. The
// request itself waits on ParancsTimer, and this assignment replaces any deferred command already
// pending.
void RadarUnitLink::ScheduleRadarInfo()
{
    state_.RadarCapabilityPending = true;
    form_.Link().Exchange().PendingRadarCommand = RadarDeferredInfo;
    form_.ParancsTimer.setEnabled(true);
    form_.Progress().ShowTemporaryCaption(form_.Texts().CaptionRadarSysInfo);
    form_.Progress().Show();
    form_.TimeOut.setInterval(RadarInfoTimeoutMs);
}

void RadarUnitLink::ScheduleRadarErase()
{
    form_.Link().Exchange().PendingRadarCommand = RadarDeferredErase;
    form_.ParancsTimer.setEnabled(true);
}

// Disabling the timer first means it fires once per command. While a reply is awaited it is
// enabled again, so it keeps polling until the line is free.
void TMainForm::ParancsTimerTimer()
{
    ParancsTimer.setEnabled(false);
    // Never while another exchange awaits its reply: the command waits its turn.
    if (Link().ReplyAwaited()) {
        ParancsTimer.setEnabled(true);
        return;
    }
    switch (Link().Exchange().PendingRadarCommand) {
    case RadarDeferredInfo:
        // Its turn may come after other exchanges changed the interval.
        RadarUnit().RequestRadarInfo(RadarInfoTimeoutMs);
        Progress().SetLabel(Statistics().State().SavedProgressLabel);
        break;
    case RadarDeferredErase:
        RadarUnit().RadarErase();
        break;
    default:
        WriteLog(QStringLiteral("Unknown Razovud radar command: %1\r\n").arg(Link().Exchange().PendingRadarCommand));
        break;
    }
    // Cleared for an unknown value too, so that value is logged once and not on every tick.
    Link().Exchange().PendingRadarCommand = 0;
}

// The paging mode chooses both the reply code and the wait: multi-page awaits RadarReply::Pages
// for MultiPageTimeoutMs, and single-page awaits RadarReply::Page for SinglePageTimeoutMs.
void RadarUnitLink::SendRadarPageRequest()
{
    const bool multiPage = form_.Statistics().State().RadarMultiPage != 0;
    SendRadarCommand(RadarPageRequest(form_.Statistics().State().RadarPage, multiPage, form_.Statistics().State().RadarPagesPerRequest),
                     multiPage ? RadarReply::Pages : RadarReply::Page, RadarPageTag,
                     multiPage ? MultiPageTimeoutMs : SinglePageTimeoutMs);
}

void RadarUnitLink::ResendRadarPageRequest()
{
    // TimeOut keeps running with its tag; only the interval follows the paging mode.
    const bool multiPage = form_.Statistics().State().RadarMultiPage != 0;
    form_.TimeOut.setInterval(multiPage ? MultiPageTimeoutMs : SinglePageTimeoutMs);
    // The awaited reply and tag stay from the first send; only the bytes go out again, for the
    // same RadarPage.
    form_.Link().WritePort(BuildRadarFrame(
        RadarPageRequest(form_.Statistics().State().RadarPage, multiPage, form_.Statistics().State().RadarPagesPerRequest)));
}

// With the capability still pending, the information request goes out first. RadarPagesAfterInfo
// marks that its reply should go on with the pages.
void RadarUnitLink::StartRadarPages()
{
    if (!state_.RadarCapabilityPending) {
        SendRadarPageRequest();
        return;
    }
    // The download asks for it now: the connection's deferred request is not needed.
    if (form_.Link().Exchange().PendingRadarCommand == RadarDeferredInfo) {
        form_.Link().Exchange().PendingRadarCommand = 0;
        form_.ParancsTimer.setEnabled(false);
    }
    form_.WriteLog(QStringLiteral("Radar paging capability asked before the download\r\n"));
    RequestRadarInfo(RadarInfoTimeoutMs);
    form_.Link().Exchange().RadarPagesAfterInfo = true;
}

void RadarUnitLink::RadarErase()
{
    // Page counters are reset so a later download starts from page 0. The erase gets its own
    // 30-second wait.
    form_.Statistics().State().PageRetries = 0;
    form_.Statistics().State().RadarPage = 0;
    SendRadarCommand(QByteArray(1, static_cast<char>(RadarCmd::Erase)), RadarReply::Acknowledge, RadarEraseTag,
                     EraseTimeoutMs);
    form_.Progress().SetLayout(ProgressLayout::RadarErase);
    form_.Progress().Show();
}

void TMainForm::RadarTesztBtnClick()
{
    Link().BeginUserExchange();
    RadarTesztBtn->setEnabled(false);
    // Records and grid are cleared first, so the table holds only this download. Multi-page mode
    // with RazovudPages per request is assumed without asking the radar.
    Statistics().State().DataRecords.clear();
    Grid()->ClearData();
    Statistics().State().PageRetries = 0;
    Statistics().State().RadarPage = 0;
    Statistics().State().RejectedRadarRecords = 0;
    Statistics().State().RadarMultiPage = 1;
    Statistics().State().RadarPagesPerRequest = Statistics().State().RazovudPages;
    RadarUnit().SendRadarPageRequest();
    WriteLog(QStringLiteral("radarnak adatkérés kiküldve\r\n"));
    Progress().ShowPageText();
}
