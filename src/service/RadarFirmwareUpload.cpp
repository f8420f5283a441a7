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
constexpr int PollIntervalMs = 500;
// Once the bootloader has answered, the answers to polls still on their way follow at most
// one poll interval apart: the first write waits until none has come for a quiet line's time.
static_assert(QuietLineMs > PollIntervalMs);
constexpr uint8_t PageAccepted = 0;
constexpr uint8_t NoPage = 0xFF;
// What the radar unit takes as the request to start its bootloader.
constexpr char BootloaderEntry[] = "!!!RFW";

enum BootState : uint8_t { BootIdle = 0, BootPolling = 1, BootPages = 2, BootReleasing = 3 };

int usedPages(const RadarImage& image, int below)
{
    int used = 0;
    for (int page = 0; page < below; ++page)
        used += isRadarPageUsed(image, page) ? 1 : 0;
    return used;
}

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
    // Nothing armed before (a deferred command) may go out into the bootloader.
    if (!link_.BeginUserExchange())
        return;
    firmware_.RadarFirmwareImage = image;
    report_.WriteLog(QStringLiteral("Radar firmware frissítés indul.\r\n"));
    firmware_.RadarFirmwareMode = true;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    firmware_.RadarBootloaderEntry = QByteArray(BootloaderEntry);
    // The entry string is the upload's first request: the line is its own from here. Its
    // wait runs from it, through the polls, until the bootloader answers.
    if (!Sent(link_.Begin(Exchange::Raw(LineOperation::RadarFirmware, firmware_.RadarBootloaderEntry,
                                        AwaitTag::RadarBootloaderEntry, firmware_.RadarBootTimeoutMs)
                              .TakingLine())))
        return;
    firmware_.RadarBootState = BootPolling;
    firmware_.RadarBootAnswered = false;
    firmware_.RadarBootPage = -1;
    firmware_.RadarBootSettling = false;
    radarUnit_.State().RadarPageRetries = 0;
    report_.Progress().SetLayout(ProgressLayout::RadarFirmware, RadarImagePages - 1);
    report_.Progress().Show();
    radarTimer_.setEnabled(false);
    radarTimer_.setInterval(PollIntervalMs);
    radarTimer_.setEnabled(true);
}

void RadarFirmwareUpload::PollBootloader()
{
    if (firmware_.RadarBootState == BootPages && firmware_.RadarBootSettling) {
        AnswersSettled();
        return;
    }
    if (firmware_.RadarBootState != BootPolling) {
        radarTimer_.setEnabled(false);
        return;
    }
    if (firmware_.RadarBootAnswered) {
        // Quiet since the last answer: every poll has had its answer, and the writes begin.
        radarTimer_.setEnabled(false);
        firmware_.RadarBootState = BootPages;
        // The highest page with data is blanked before any page is written.
        firmware_.RadarBootPage = -1;
        radarUnit_.State().RadarPageRetries = 0;
        firmware_.RadarBootAnswers = {};
        // What is left now is no answer.
        link_.DiscardReceived();
        SendWriteInHand();
        return;
    }
    // A poll leaves the entry's wait running: only an answer restarts it.
    Sent(link_.Poll(LineOperation::RadarFirmware,
                    radarUnit_.BuildRadarFrame(QByteArray(1, static_cast<char>(RadarCmd::BootPoll)))));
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
    SendBootloaderCommand(payload);
}

void RadarFirmwareUpload::SendRelease()
{
    firmware_.RadarBootState = BootReleasing;
    SendBootloaderCommand(QByteArray(1, static_cast<char>(RadarCmd::BootRelease)));
}

void RadarFirmwareUpload::SendWriteInHand()
{
    const int page = firmware_.RadarBootPage;
    if (page >= RadarImagePages) {
        SendRelease();
        return;
    }
    firmware_.RadarBootAnswers.Sent({page, radarUnit_.State().RadarPageRetries});
    // Before page 0 the write in hand is the blanking write.
    if (page < 0)
        SendRadarFirmwarePage(highestBlankedRadarPage(firmware_.RadarFirmwareImage), true);
    else
        SendRadarFirmwarePage(page, false);
}

void RadarFirmwareUpload::SendNextWrite()
{
    // Bytes already there behind the answer just taken may be one answer more than the
    // writes: one of them a copy. The writes then wait until the answers stop and are
    // counted. The release goes out only on a quiet line, so that no answer still on its
    // way answers it.
    if (firmware_.RadarBootPage >= RadarImagePages || !connection_.RxScanner.isEmpty()) {
        SettleAnswers();
        return;
    }
    SendWriteInHand();
}

void RadarFirmwareUpload::SettleAnswers()
{
    firmware_.RadarBootSettling = true;
    // Answers are still taken (counted) while the writes wait: the bootloader spoke, so the
    // wait starts again.
    link_.RestartWait();
    radarTimer_.setEnabled(false);
    radarTimer_.setInterval(QuietLineMs);
    radarTimer_.setEnabled(true);
}

void RadarFirmwareUpload::AnswerWhileSettling(const QString& what)
{
    firmware_.RadarBootAnswers.Answered();
    report_.WriteLog(QStringLiteral("Radar bootloader answer while the writes wait: %1\r\n").arg(what));
    SettleAnswers();
}

void RadarFirmwareUpload::AnswersSettled()
{
    radarTimer_.setEnabled(false);
    firmware_.RadarBootSettling = false;
    const int writes = firmware_.RadarBootAnswers.Requests();
    const int answers = firmware_.RadarBootAnswers.Answers();
    if (const auto resume = firmware_.RadarBootAnswers.Quiet()) {
        // A copy was taken for a write: none after the first since the line was last quiet
        // is confirmed, and they go out again.
        firmware_.RadarBootPage = resume->Page;
        radarUnit_.State().RadarPageRetries = resume->Refusals;
        report_.Progress().SetPosition(std::max(resume->Page, 0));
        report_.WriteLog(QStringLiteral("Radar bootloader: %1 answers to %2 writes, written again from %3\r\n")
                             .arg(answers)
                             .arg(writes)
                             .arg(resume->Page < 0 ? QStringLiteral("the blanking write")
                                                   : QStringLiteral("page %1").arg(resume->Page)));
    }
    // Nothing has come for a while: what is left is no answer.
    link_.DiscardReceived();
    SendWriteInHand();
}

void RadarFirmwareUpload::SendBootloaderCommand(const QByteArray& payload)
{
    // Its own wait, whatever ran before.
    Sent(link_.Begin(Exchange::Raw(LineOperation::RadarFirmware, radarUnit_.BuildRadarFrame(payload),
                                   AwaitTag::RadarPageWrite, firmware_.RadarBootTimeoutMs)));
}

bool RadarFirmwareUpload::Sent(bool sent)
{
    if (sent)
        return true;
    // The line is no longer the upload's: nothing of it may wait for an answer.
    EndRadarUpload(report_.Texts().StatusError);
    report_.WriteLog(QStringLiteral("Radar firmware update ended: the line refused its request\r\n"));
    report_.Prompts().message(report_.Texts().RadarUploadRefused);
    return false;
}

void RadarFirmwareUpload::EndRadarUpload(const QString& statusText)
{
    radarTimer_.setEnabled(false);
    // Its own wait only: an exchange that took the line from it keeps its own.
    if (AwaitTag::isRadarUpload(link_.AwaitedReply()))
        link_.Interrupted();
    radarUnit_.State().RadarPageRetries = 0;
    firmware_.RadarBootState = BootIdle;
    firmware_.RadarBootSettling = false;
    firmware_.RadarFirmwareMode = false;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    link_.GiveBackLine(LineOperation::RadarFirmware);
    report_.Progress().Close();
    report_.SetStatusText(statusText);
}

void RadarFirmwareUpload::StopUpload()
{
    if (!firmware_.RadarFirmwareMode)
        return;
    // Once the bootloader answered, the radar stays in it, whatever was written.
    const uint8_t state = firmware_.RadarBootState == BootPolling && firmware_.RadarBootAnswered
                              ? static_cast<uint8_t>(BootPages)
                              : firmware_.RadarBootState;
    const int pages = usedPages(firmware_.RadarFirmwareImage, RadarImagePages);
    const int written = usedPages(firmware_.RadarFirmwareImage, std::max(firmware_.RadarBootPage, 0));
    EndRadarUpload(report_.Texts().StatusError);
    // An answer already on its way answers nothing now.
    link_.DiscardReceived();
    const MainFormTexts& texts = report_.Texts();
    switch (state) {
    case BootPolling:
        report_.WriteLog(QStringLiteral("Radar firmware update stopped by the user before the bootloader answered\r\n"));
        report_.Prompts().message(texts.RadarUploadStoppedAtEntry);
        return;
    case BootReleasing:
        report_.WriteLog(QStringLiteral("Radar firmware update stopped by the user before the release was answered\r\n"));
        report_.Prompts().message(texts.RadarUploadStoppedAtRelease);
        return;
    default:
        report_.WriteLog(QStringLiteral("Radar firmware update stopped by the user after %1 of %2 pages\r\n")
                             .arg(written)
                             .arg(pages));
        report_.Prompts().message(texts.RadarUploadStopped.arg(written).arg(pages));
        return;
    }
}

void RadarFirmwareUpload::BootloaderNoAnswer(int tag)
{
    EndUnanswered(tag, tag == AwaitTag::RadarBootloaderEntry
                           ? QStringLiteral("Controller fimrware update timeout ('0x01')\r\n")
                           : QStringLiteral("Radar fimrware update timeout ('0x02')\r\n"));
}

void RadarFirmwareUpload::EndUnanswered(int tag, const QString& logLine)
{
    link_.EndExchange();
    radarTimer_.setEnabled(false);
    link_.Interrupted();
    report_.SetStatusText(report_.Texts().StatusTimeout);
    if (tag == AwaitTag::RadarBootloaderEntry) {
        connection_.BootloaderWaiting = false;
        firmware_.AwaitRestart = false;
    } else {
        radarUnit_.State().RadarPageRetries = 0;
    }
    firmware_.RadarBootSettling = false;
    firmware_.RadarFirmwareMode = false;
    rxTimer_.setInterval(connection_.RxIntervalNormal);
    report_.Progress().Close();
    report_.WriteLog(logLine);
    report_.Prompts().message(report_.Texts().PopupTimeout);
}

void RadarFirmwareUpload::RadarPageWriteRefused()
{
    report_.WriteLog(QStringLiteral("Radar, page letöltés hiba\r\n"));
    if (++radarUnit_.State().RadarPageRetries >= MaxPageRefusals) {
        report_.WriteLog(QStringLiteral("Radar, oldalletöltés sikertelen\r\n"));
        EndRadarUpload(report_.Texts().StatusError);
        report_.Prompts().message(report_.Texts().FirmwarePageDownloadError);
        return;
    }
    // The same write again; before page 0 that is the blanking write.
    SendNextWrite();
}

void RadarFirmwareUpload::RadarBootloaderStep(QByteArrayView payload)
{
    // Only an answer the upload waits for moves it on; after a timeout nothing does.
    if (firmware_.RadarBootState == BootIdle || !link_.WaitRunning() ||
        !AwaitTag::isRadarUpload(link_.AwaitedReply())) {
        report_.WriteLog(QStringLiteral("Radar bootloader answer not awaited, dropped\r\n"));
        return;
    }
    const bool hasStatus = payload.size() > 1;
    const auto status = hasStatus ? static_cast<uint8_t>(payload[1]) : NoPage;
    switch (firmware_.RadarBootState) {
    case BootPolling:
        // The polls stop. Answers to polls already sent may still come: each is a poll's,
        // and the first write waits until they have stopped (PollBootloader).
        if (!firmware_.RadarBootAnswered)
            report_.WriteLog(QStringLiteral("Radar bootloader állapotban.\r\n"));
        else
            report_.WriteLog(QStringLiteral("Radar bootloader answer to an earlier poll dropped\r\n"));
        firmware_.RadarBootAnswered = true;
        link_.RestartWait();
        radarTimer_.setEnabled(false);
        radarTimer_.setInterval(QuietLineMs);
        radarTimer_.setEnabled(true);
        return;
    case BootPages:
        if (firmware_.RadarBootSettling) {
            AnswerWhileSettling(hasStatus ? QStringLiteral("status %1").arg(int{status}) : QStringLiteral("no status"));
            return;
        }
        // Its wait runs on until the next write begins its own or the writes wait.
        firmware_.RadarBootAnswers.Answered();
        if (!hasStatus || status != PageAccepted) {
            RadarPageWriteRefused();
            return;
        }
        radarUnit_.State().RadarPageRetries = 0;
        // The next used page, or past the last: the release.
        do {
            ++firmware_.RadarBootPage;
            report_.Progress().SetPosition(std::min(firmware_.RadarBootPage, RadarImagePages - 1));
        } while (firmware_.RadarBootPage < RadarImagePages && !IsRadarPageUsed(firmware_.RadarBootPage));
        SendNextWrite();
        return;
    case BootReleasing: {
        report_.WriteLog(QStringLiteral("Radar frissítés kész.\r\n"));
        const bool released = hasStatus && status != 0;
        EndRadarUpload(released ? report_.Texts().StatusFinish : report_.Texts().StatusError);
        if (released) {
            report_.Prompts().message(report_.Texts().FirmFinish);
            return;
        }
        report_.WriteLog(QStringLiteral("Radar bootloader állapotban maradt.\r\n"));
        firmware_.RadarBootState = BootReleasing;
        report_.Prompts().message(report_.Texts().RadarBootNotReleased);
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
        if (firmware_.RadarBootSettling) {
            AnswerWhileSettling(QStringLiteral("invalid frame"));
            return;
        }
        firmware_.RadarBootAnswers.Answered();
        RadarPageWriteRefused();
        return;
    default:
        EndRadarUpload(report_.Texts().StatusError);
        report_.WriteLog(QStringLiteral("Radar bootloader release answer invalid\r\n"));
        report_.Prompts().message(report_.Texts().PopupTimeout);
        return;
    }
}
