#pragma once

#include "app/MainFormPart.h"

class ReplyPayload;

// The clock replies 'i', 'j' and '}', each ended where its request came from; owned by the main
// window, reached through TMainForm::Clock().
class ClockExchanges : public MainFormPart
{
public:
    using MainFormPart::MainFormPart;

    // Handlers of the replies, by reply code; each runs after the generic handling.
    void ReplyClock(const ReplyPayload& reply);                 // 'i'
    void ReplyClockSet(const ReplyPayload& reply);              // 'j'
    void ReplyClockWithSecondsSet(const ReplyPayload& reply);   // '}'
    // No '}' in time.
    void ClockSetNoAnswer();
    void ClockDialogTimeSet();                                 // '}' of a clock write from the clock dialog
};
