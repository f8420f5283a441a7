// The answers of a download: one equal to an answer already taken is held back until the line
// shows whether it was a copy (a second answer to the same request) or real (a quiet line).
#include "data/HeldAnswer.h"

#include <gtest/gtest.h>

namespace {

TEST(HeldAnswerRule, AnEqualAnswerIsDecidedByTheLineNotByItsContent)
{
    // Events in their order: a capital letter an answer of that content, 'q' a quiet line (or an
    // interrupted end: the held answer taken), 'v' the download's end, 'c' a new download.
    const struct
    {
        const char* name;
        const char* events;
        const char* taken;
        int copies;
        int holds;
    } cases[] = {
        {"distinct answers, taken at once", "ABCD", "ABCD", 0, 0},
        {"a copy right behind its answer", "AABC", "ABC", 1, 1},
        {"a copy after later answers", "ABCADE", "ABCDE", 1, 1},
        {"copies of two answers before the real one", "ABCABD", "ABCD", 2, 2},
        {"a copy of the first answer at the end", "ABCAv", "ABC", 1, 1},
        {"equal real answers, the line quiet", "AAqB", "AAB", 0, 1},
        {"equal real answers up to the end", "ABAqBqv", "ABAB", 0, 2},
        {"equal real answers, then a late copy", "AAqABq", "AAB", 1, 2},
        {"an interrupted end keeps what was held", "ABAq", "ABA", 0, 1},
        {"a quiet line with nothing held", "ABqC", "ABC", 0, 0},
        {"a new download starts afresh", "ABcAB", "ABAB", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldAnswer answers;
        QByteArray taken;
        int copies = 0;
        int holds = 0;
        for (const char* e = c.events; *e; ++e) {
            switch (*e) {
            case 'q':
                if (const auto held = answers.TakeHeld())
                    taken += *held;
                break;
            case 'v':
                copies += answers.OtherAnswer() ? 1 : 0;
                break;
            case 'c':
                answers.Clear();
                break;
            default: {
                const HeldAnswer::Outcome outcome = answers.Answer(QByteArray(1, *e));
                copies += outcome.HeldWasCopy ? 1 : 0;
                if (outcome.Take)
                    taken += *e;
                else
                    ++holds;
                EXPECT_EQ(answers.Holding(), !outcome.Take);
            }
            }
        }
        EXPECT_EQ(taken, QByteArray(c.taken));
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(holds, c.holds);
    }
}

TEST(HeldAnswerRule, TheQuietIsAFewLineTimesOfTheAnswer)
{
    // A collector block of four records, a radar page, five pages.
    EXPECT_GE(HeldAnswer::QuietMs(208), 100);
    EXPECT_LE(HeldAnswer::QuietMs(208), 150);
    EXPECT_GE(HeldAnswer::QuietMs(268), 3 * 268 * 1000 / 11520);
    EXPECT_GE(HeldAnswer::QuietMs(5 * 264 + 5), 3 * 1325 * 1000 / 11520);
}

} // namespace
