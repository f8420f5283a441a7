#pragma once

// The reply timeout as the tests arm and read it: through the link, the way a
// request arms it (the awaited tag, then the timer on), never by the window's fields.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "app/VclTimer.h"
#include "link/ControllerLink.h"

// Awaits `awaitedTag` (0: nothing particular) with the reply timeout on, as
// SendRequest leaves it; `intervalMs` 0 keeps the interval in force.
inline void ArmReply(int awaitedTag, int intervalMs = 0)
{
    ControllerLink& link = MainForm->Link();
    link.SetAwaitedReply(awaitedTag);
    if (intervalMs > 0)
        link.ReplyTimer().setInterval(intervalMs);
    link.ReplyTimer().setEnabled(true);
}

// Nothing awaited and the reply timeout off; its interval stays.
inline void DisarmReply()
{
    MainForm->Link().ReplyTimer().setEnabled(false);
    MainForm->Link().SetAwaitedReply(0);
}

// The reply timeout off, the awaited tag kept: a reply of that code still answers.
inline void StopReplyTimer()
{
    MainForm->Link().ReplyTimer().setEnabled(false);
}

// The interval of the reply timeout, for the request the test makes next (a running timeout restarts).
inline void SetReplyInterval(int intervalMs)
{
    MainForm->Link().ReplyTimer().setInterval(intervalMs);
}

inline int AwaitedReply()
{
    return MainForm->Link().AwaitedReply();
}

// Whether the reply timeout is on.
inline bool ReplyTimerRunning()
{
    return MainForm->Link().ReplyTimer().Enabled();
}

inline int ReplyInterval()
{
    return MainForm->Link().ReplyTimer().Interval();
}
