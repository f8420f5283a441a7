#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>

#include <optional>

// The answers a download took (its collector blocks or radar page replies), and at most one
// held back. An answer equal to one already taken may be a copy the line delivered late, or a
// real answer that happens to be equal (a stopped clock, restarts in one minute, a night without
// traffic): content alone cannot tell. So it is held: a second answer to the same request shows
// it was a copy, a quiet line shows it was real. The next request waits until then.
class HeldAnswer
{
public:
    // The quiet that shows a held answer real: three times the line time of an answer of its
    // size at 115200 baud (10 bits a byte), and a margin for the sign's own delay.
    static constexpr int QuietLineTimes = 3;
    static constexpr int QuietMarginMs = 60;
    static constexpr int LineBytesPerSecond = 11520;
    static int QuietMs(qsizetype answerBytes);

    struct Outcome
    {
        bool Take = false;        // taken now; otherwise held back
        bool HeldWasCopy = false; // an answer held before this one was a copy, and is dropped
    };
    // An answer to the request in hand.
    Outcome Answer(QByteArrayView answer);
    // An answer that is never taken as one of the download's (the end of the download): true
    // when it shows a held answer to have been a copy, which is dropped.
    bool OtherAnswer();
    // The line stayed quiet behind the held answer, or the download ends without its end (the
    // held answer was never shown to be a copy): the held answer is taken now. Empty when none
    // was held.
    std::optional<QByteArray> TakeHeld();
    bool Holding() const { return held_.has_value(); }
    // A new download: nothing taken, nothing held.
    void Clear();

private:
    QSet<QByteArray> taken_;
    std::optional<QByteArray> held_;
};
