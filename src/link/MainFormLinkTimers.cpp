// The window's receive tick and reply timeout: the link does their work.
#include "app/MainForm.h"

#include "app/HandlerGuard.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"

void TMainForm::RxTimerTimer()
{
    // The handlers reach every window; the tick comes again.
    if (!WindowsCreated())
        return;
    RxTimer.setEnabled(false);
    RxTimer.setInterval(Connection().RxIntervalNormal);
    Connection().TickRxCount = 0;

    bool handOff = false;
    if (Firmware().FirmwareUploadActive)
        ControllerUpdate().ReadBootloaderPrompt();
    else
        handOff = Link().ReceiveFrames();

    if (handOff) {
        RxTimer.setEnabled(false);
        RxTimer2.setInterval(Connection().RxIntervalNormal);
        RxTimer2.setEnabled(true);
        // Handled at the next turn of the events, not at the timer's beat; the timer
        // stays as the fallback and RxTimer2Timer stops it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (WindowsCreated() && RxTimer2.Enabled() && !Connection().RxBuffer.isEmpty())
                    runGuarded([this] { RxTimer2Timer(); });
            },
            Qt::QueuedConnection);
        return;
    }
    RxTimer2.setEnabled(false);
    RxTimer.setInterval(Firmware().RadarFirmwareMode ? Connection().RxIntervalSlow : Connection().RxIntervalNormal);
    RxTimer.setEnabled(true);
    if (!Link().ReceiveBeatNeeded())
        RxTimer.pause();
}

void TMainForm::TimeOutTimer()
{
    // The handlers reach the other windows; the timer stays on and expires again.
    if (!WindowsCreated())
        return;
    Link().ReplyTimedOut();
}
