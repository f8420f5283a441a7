#pragma once

// The reply timeout as the tests arm and read it: through the link, the way a
// request arms it (the awaited tag, then the timer on), never by the window's fields.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "app/VclTimer.h"
#include "link/ControllerLink.h"

// What only the tests set on the link: the parts begin and end exchanges through it.
struct LinkTestAccess
{
    static VclTimer& Wait(ControllerLink& link) { return link.ReplyTimer(); }
    static void Await(ControllerLink& link, int tag) { link.SetAwaitedReply(tag); }
    static void Hold(ControllerLink& link, LineOperation operation) { link.TakeLine(operation); }
    static int WriteRaw(ControllerLink& link, LineOperation operation, QByteArrayView bytes)
    {
        return link.WriteRequest(operation, bytes);
    }
};

// The reply timeout itself, for a test that looks at its deadline.
inline VclTimer& ReplyWait()
{
    return LinkTestAccess::Wait(MainForm->Link());
}

// The line held by `operation`, as its first request would take it.
inline void HoldLine(LineOperation operation)
{
    LinkTestAccess::Hold(MainForm->Link(), operation);
}

// Awaits `awaitedTag` (0: nothing particular) with the reply timeout on, as
// SendRequest leaves it; `intervalMs` 0 keeps the interval in force.
inline void ArmReply(int awaitedTag, int intervalMs = 0)
{
    ControllerLink& link = MainForm->Link();
    LinkTestAccess::Await(link, awaitedTag);
    if (intervalMs > 0)
        ReplyWait().setInterval(intervalMs);
    ReplyWait().setEnabled(true);
}

// Nothing awaited and the reply timeout off; its interval stays.
inline void DisarmReply()
{
    ReplyWait().setEnabled(false);
    LinkTestAccess::Await(MainForm->Link(), 0);
}

// The reply timeout off, the awaited tag kept: a reply of that code still answers.
inline void StopReplyTimer()
{
    ReplyWait().setEnabled(false);
}

// The interval of the reply timeout, for the request the test makes next (a running timeout restarts).
inline void SetReplyInterval(int intervalMs)
{
    ReplyWait().setInterval(intervalMs);
}

inline int AwaitedReply()
{
    return MainForm->Link().AwaitedReply();
}

// Whether the reply timeout is on.
inline bool ReplyTimerRunning()
{
    return ReplyWait().Enabled();
}

inline int ReplyInterval()
{
    return ReplyWait().Interval();
}
