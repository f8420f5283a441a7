// The start of a controller firmware update, the software reset, and the wait
// for the controller's restart after a reset. The page upload itself runs in
// the receive tick (BootloaderUpload.cpp).
#include "app/MainForm.h"
#include "app/OperationProgress.h"

#include "app/Services.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/SignConnector.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"

namespace {

// The restart wait counts down from this many beats of FwUpdateTimer, one every RestartTickMs
// (1000 ms unless shortened). The label starts at 30, the first beat shows 29, and the thirtieth
// beat reaches 0 and requests the identification.
constexpr int RestartWaitSeconds = 30;

// A one-byte request holding the RestartToBootloader code. The menu's update and the software
// reset both send it and both await reply BootloaderRestart, so only FirmwareUpdateRequested tells
// their 'b' replies apart.
QByteArray restartCommand()
{
    return QByteArray(1, static_cast<char>(Cmd::RestartToBootloader));
}

} // namespace

// The image is loaded before the line is taken, so a cancelled or refused file dialog leaves the
// line as it was.
void TMainForm::MenuFirmUpdateClick()
{
    // A new image in the middle of an upload would mix two firmwares in the sign.
    if (Firmware().FirmwareUploadActive)
        return;
    if (!ControllerUpdate().LoadControllerFirmware([](const QString& text) { Services::prompter().message(text); },
                                                   QStringLiteral("Error opening file"),
                                                   QStringLiteral("The file is missing")))
        return;
    Link().BeginUserExchange();
    Link().TakeLine(LineOperation::ControllerFirmware);
    if (!Link().SendRequest(restartCommand(), Reply::BootloaderRestart))
        return;
    // Set only once the request has gone out; a refused request leaves the flag as it was and no
    // upload follows.
    Firmware().FirmwareUpdateRequested = 1;
    WriteLog(QStringLiteral("Starting controller firmware update.\r\n"));
}

// The same request as the menu's update, but with FirmwareUpdateRequested cleared first, so the
// 'b' reply starts the restart wait instead of an upload. AwaitRestart is set only when the
// request actually went out.
void ControllerFirmwareUpdate::SoftwareReset()
{
    form_.Firmware().FirmwareUpdateRequested = 0;
    if (!form_.Link().SendRequest(restartCommand(), Reply::BootloaderRestart))
        return;
    form_.Firmware().AwaitRestart = true;
    form_.WriteLog(QStringLiteral("Software reset.\r\n"));
}

namespace {

// The count sits between two progress texts; with 12 beats left the label reads the RestartWait
// text, ": 12 ", then the RestartUnit text.
QString restartWaitText(const OperationProgress& progress, int seconds)
{
    return progress.Text(ProgressText::RestartWait) + QStringLiteral(": ") + QString::number(seconds) +
           QLatin1Char(' ') + progress.Text(ProgressText::RestartUnit);
}

} // namespace

// The status text is cleared and the progress window shows the full count before the timer starts,
// so the first beat changes 30 to 29.
void ControllerFirmwareUpdate::StartRestartCountdown()
{
    form_.Progress().SetLayout(ProgressLayout::RestartWait);
    form_.SetStatusText(QString());
    form_.Firmware().RestartCountdown = RestartWaitSeconds;
    form_.Progress().SetLabel(restartWaitText(form_.Progress(), form_.Firmware().RestartCountdown));
    form_.Progress().Show();
    form_.FwUpdateTimer.setInterval(form_.Firmware().RestartTickMs);
    form_.FwUpdateTimer.setEnabled(true);
}

void TMainForm::FwUpdateTimerTimer()
{
    // The count drops before the label is rebuilt, so the last label shows 0 just before the
    // window closes.
    --Firmware().RestartCountdown;
    Progress().SetLabel(restartWaitText(Progress(), Firmware().RestartCountdown));
    if (Firmware().RestartCountdown > 0)
        return;
    // At zero the timer stops and AwaitRestart is cleared before the identification is requested,
    // so no further beat can reach this point again.
    Progress().Close();
    FwUpdateTimer.setEnabled(false);
    Firmware().AwaitRestart = false;
    Link().Exchange().IdentReadByUser = false;
    Connector().RequestIdentification();
}
