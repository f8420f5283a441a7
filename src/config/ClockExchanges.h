#pragma once

class TMainForm;
class ReplyPayload;

// The clock replies 'i', 'j' and '}', each ended where its request came from; owned by the main window, reached through TMainForm::Clock().
class ClockExchanges
{
public:
    explicit ClockExchanges(TMainForm& form) : form_(form) {}
    ClockExchanges(const ClockExchanges&) = delete;
    ClockExchanges& operator=(const ClockExchanges&) = delete;

    // Handlers of the replies, by reply code; each runs after the generic handling.
    void ReplyClock(const ReplyPayload& reply);                 // 'i'
    void ReplyClockSet(const ReplyPayload& reply);              // 'j'
    void ReplyClockWithSecondsSet(const ReplyPayload& reply);   // '}'
    void ClockDialogTimeSet();                                 // '}' of a clock write from the clock dialog

private:
    TMainForm& form_;
};
