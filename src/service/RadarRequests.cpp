// What the program asks of the radar behind the sign: its information, its
// data pages and the erase of its memory, each in a radar frame on the sign's
// line; and the deferred radar commands of ParancsTimer.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "data/DataTableModel.h"
#include "data/DownloadState.h"
#include "link/RadarPages.h"
#include "service/RadarCodes.h"
#include "service/RadarCommand.h"
#include "service/RadarFrame.h"
#include "service/RadarState.h"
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
    form.Radar().AwaitedRadarReply = awaitedReply;
    form.Radar().RadarVarSetSent = 0;
    form.TimeOut.Tag = tag;
    if (intervalMs > 0)
        form.TimeOut.setInterval(intervalMs);
    form.TimeOut.setEnabled(true);
    form.SetStatusText(form.Texts().StatusProgress);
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
    ProgressForm->ShowTemporaryCaption(Texts().CaptionRadarSysInfo);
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
        ProgressForm->LabelSearchDevice->setText(Download().SavedProgressLabel);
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
    const bool multiPage = Download().RadarMultiPage != 0;
    sendRadarCommand(*this, RadarPageRequest(Download().RadarPage, multiPage, Download().RadarPagesPerRequest),
                     multiPage ? RadarReply::Pages : RadarReply::Page, RadarPageTag,
                     multiPage ? MultiPageTimeoutMs : SinglePageTimeoutMs);
}

void TMainForm::RadarErase()
{
    Download().PageRetries = 0;
    Download().RadarPage = 0;
    sendRadarCommand(*this, QByteArray(1, static_cast<char>(RadarCmd::Erase)), RadarReply::Acknowledge, RadarEraseTag,
                     EraseTimeoutMs);
    ProgressForm->SetLayout(ProgressLayout::RadarErase);
    ProgressForm->show();
}

void TMainForm::RadarTesztBtnClick()
{
    BeginUserExchange();
    RadarTesztBtn->setEnabled(false);
    Download().DataRecords.clear();
    Grid()->ClearData();
    Download().PageRetries = 0;
    Download().RadarPage = 0;
    Download().RejectedRadarRecords = 0;
    Download().RadarMultiPage = 1;
    Download().RadarPagesPerRequest = Download().RazovudPages;
    SendRadarPageRequest();
    WriteLog(QStringLiteral("radarnak adatkérés kiküldve\r\n"));
    ProgressForm->PageCaption->setVisible(true);
}
