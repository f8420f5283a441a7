// What the program asks of the radar behind the sign: its information, its
// data pages and the erase of its memory, each in a radar frame on the sign's
// line; and the deferred radar commands of ParancsTimer.
#include "app/MainForm.h"

#include "data/DataTableModel.h"
#include "link/RadarPages.h"
#include "service/RadarCodes.h"
#include "service/RadarCommand.h"
#include "service/RadarFrame.h"
#include "shell/ProgressForm.h"

#include <algorithm>

namespace {

constexpr int RadarInfoTimeoutMs = 4000;
constexpr int SinglePageTimeoutMs = 2000;
constexpr int MultiPageTimeoutMs = 5000;
constexpr int EraseTimeoutMs = 30000;

} // namespace

void sendRadarCommand(TMainForm& form, QByteArrayView payload, uint8_t awaitedReply, int tag, int intervalMs)
{
    form.WritePort(form.BuildRadarFrame(payload));
    form.AwaitedRadarReply = awaitedReply;
    form.RadarVarSetSent = 0;
    form.TimeOut.Tag = tag;
    if (intervalMs > 0)
        form.TimeOut.setInterval(intervalMs);
    form.TimeOut.setEnabled(true);
    form.SetStatusText(form.StatusProgress);
}

QByteArray TMainForm::BuildRadarFrame(QByteArrayView payload)
{
    return buildRadarFrame(payload);
}

void TMainForm::RequestRadarInfo()
{
    sendRadarCommand(*this, QByteArray(1, static_cast<char>(RadarCmd::Information)), RadarReply::Information,
                     RadarReplyTag, 0);
}

void TMainForm::MenuRazovudReadClick()
{
    BeginUserExchange();
    RequestRadarInfo();
    Exchange.RadarInfoRequested = true;
}

void TMainForm::ScheduleRadarInfo()
{
    Exchange.PendingRadarCommand = RadarDeferredInfo;
    ParancsTimer.setEnabled(true);
    ProgressForm->ShowTemporaryCaption(CaptionRadarSysInfo);
    ProgressForm->show();
    TimeOut.setInterval(RadarInfoTimeoutMs);
}

void TMainForm::ScheduleRadarErase()
{
    Exchange.PendingRadarCommand = RadarDeferredErase;
    ParancsTimer.setEnabled(true);
}

void TMainForm::ParancsTimerTimer()
{
    ParancsTimer.setEnabled(false);
    // Never while another exchange awaits its reply: the command waits its turn.
    if (ReplyAwaited()) {
        ParancsTimer.setEnabled(true);
        return;
    }
    switch (Exchange.PendingRadarCommand) {
    case RadarDeferredInfo:
        RequestRadarInfo();
        ProgressForm->LabelSearchDevice->setText(SavedProgressLabel);
        break;
    case RadarDeferredErase:
        RadarErase();
        break;
    default:
        WriteLog(QStringLiteral("Unknown Razovud radar command: %1\r\n").arg(Exchange.PendingRadarCommand));
        break;
    }
    Exchange.PendingRadarCommand = 0;
}

void TMainForm::SendRadarPageRequest()
{
    const bool multiPage = RadarMultiPage != 0;
    sendRadarCommand(*this, RadarPageRequest(RadarPage, multiPage, RadarPagesPerRequest),
                     multiPage ? RadarReply::Pages : RadarReply::Page, RadarPageTag,
                     multiPage ? MultiPageTimeoutMs : SinglePageTimeoutMs);
}

void TMainForm::RadarErase()
{
    PageRetries = 0;
    RadarPage = 0;
    sendRadarCommand(*this, QByteArray(1, static_cast<char>(RadarCmd::Erase)), RadarReply::Acknowledge, RadarEraseTag,
                     EraseTimeoutMs);
    ProgressForm->SetLayout(ProgressLayout::RadarErase);
    ProgressForm->show();
}

void TMainForm::RadarTesztBtnClick()
{
    BeginUserExchange();
    RadarTesztBtn->setEnabled(false);
    DataRecords.clear();
    Grid()->ClearData();
    PageRetries = 0;
    RadarPage = 0;
    RejectedRadarRecords = 0;
    RadarMultiPage = 1;
    RadarPagesPerRequest = RazovudPages;
    SendRadarPageRequest();
    WriteLog(QStringLiteral("radarnak adatkérés kiküldve\r\n"));
    ProgressForm->PageCaption->setVisible(true);
}
