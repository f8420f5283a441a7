#pragma once

class ControllerLink;
class ReplyPayload;
class ReportSink;
class SignConnector;

// The clock replies 'i', 'j' and '}', each ended where its request came from; owned by the main
// window, reached through TMainForm::Clock().
class ClockExchanges
{
public:
    ClockExchanges(ReportSink& report, ControllerLink& link, SignConnector& connector);
    ClockExchanges(const ClockExchanges&) = delete;
    ClockExchanges& operator=(const ClockExchanges&) = delete;

    // Handlers of the replies, by reply code; each runs after the generic handling.
    void ReplyClock(const ReplyPayload& reply);                 // 'i'
    void ReplyClockSet(const ReplyPayload& reply);              // 'j'
    void ReplyClockWithSecondsSet(const ReplyPayload& reply);   // '}'
    // No '}' in time.
    void ClockSetNoAnswer();
    void ClockDialogTimeSet();                                 // '}' of a clock write from the clock dialog

private:
    ReportSink& report_;
    ControllerLink& link_;
    // The connection's own clock write ends in its sequence.
    SignConnector& connector_;
};
