/*
 * Feeds byte sequences into a FrameScanner at given times and checks which frames come out, in
 * what order, and how many bytes stay held. Each case is a list of steps; after each feed, next()
 * is called with that step's time until it yields nothing, so every decision about silence rests
 * only on those times. Frames whose first byte is 0xAA count as controller frames and all others
 * as radar frames. Whether a reply is awaited changes how pauses and stray starts are treated, so
 * a case runs without, with, or both ways. The later tests cover the silence timeout, the
 * stale-byte count, the capacity limit and the intact flag.
 */
#include "link/FrameScanner.h"
#include "link/RadarPages.h"
#include "service/RadarFrame.h"
#include "support/ControllerBytes.h"

#include <QList>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One feed: the bytes given, and the time in milliseconds passed to both feed() and next().
struct Step
{
    QByteArray bytes;  // fed at this step
    qint64 atMs;
};

// One scenario: its steps, the frames expected over all of them, and the number of bytes held at
// the end.
struct Case
{
    const char* what;
    std::vector<Step> steps;
    QList<QByteArray> frames;  // what comes out, in order, over all steps
    qsizetype heldAfter;       // bytes still held after the last step
    // Whether a reply is awaited all along; Either runs the case both ways, for
    // what must be found the same whether a reply is awaited or not.
    enum { No, Yes, Either } awaited = No;
};

TEST(FrameScanner, FindsEachFrameBehindWhateverStandsBeforeIt)
{
    const QByteArray y = frameOf("y");
    const QByteArray n = frameOf(QByteArray("n") + QByteArray(20, 'A'));
    const QByteArray info = buildRadarFrame(QByteArray("\x0E" "RZV\xF3\xFC\xFA", 7));
    // A copy of y with its fourth byte set to zero, which the cases expect to fail its CRC.
    const QByteArray badCrc = QByteArray(y).replace(3, 1, "\x00");
    // The largest reply that can be asked for: every page byte one that is escaped.
    const QByteArray allPages =
        buildRadarFrame("\x24" + QByteArray(RadarMaxPagesPerRequest * RadarPageBytes, '\xFC'));
    // A controller start byte followed by a large length byte: a start that stays incomplete.
    const QByteArray stray = bytesOf({0xAA, 0xFF});
    // Times matter here. With nothing awaited, a held candidate is dropped once 200 ms pass
    // without bytes (see the tests below). So in "bytes keep it from going stale" the 2 + 10 = 12
    // bytes are still held at 300, because the last ones came at 150. In "pause inside a reply
    // nobody awaits" the first 14 bytes are dropped at 300, and the rest arriving at 310 is junk.
    const Case cases[] = {
        {"one reply", {{y, 0}}, {y}, 0, Case::Either},
        {"reply split over feeds", {{y.left(3), 0}, {y.mid(3), 1}}, {y}, 0, Case::Either},
        {"reply waits for its line feed", {{y.chopped(1), 0}}, {}, y.size() - 1, Case::Either},
        {"junk before and after", {{"\x01\x02" + y + "\x55\x00", 0}}, {y}, 0, Case::Either},
        {"stray 0xAA in front", {{"\xAA" + y, 0}}, {y}, 0, Case::Either},
        {"0xAA run in front", {{QByteArray(40, '\xAA') + y, 0}}, {y}, 0, Case::Either},
        {"start with a length below 4", {{bytesOf({0xAA, 0x03}) + y, 0}}, {y}, 0},
        {"bad CRC, then the good reply", {{badCrc + y, 0}}, {y}, 0, Case::Either},
        {"line feed missing, then the next reply", {{y.chopped(1) + n, 0}}, {n}, 0},
        {"junk after the reply in the same feed", {{y + QByteArray(30, '\x01'), 0}}, {y}, 0, Case::Either},
        {"two replies in one feed", {{y + n, 0}}, {y, n}, 0, Case::Either},
        {"large length in front", {{bytesOf({0xAA, 0xFF}) + y, 0}}, {y}, 0, Case::Either},
        {"stray 0xF3 in front", {{"\xF3" + y, 0}}, {y}, 0, Case::Either},
        {"a lone reply with a bad CRC is dropped", {{badCrc, 0}}, {}, 0, Case::Either},
        {"junk alone is dropped", {{"\x01\x02\x55", 0}}, {}, 0, Case::Either},
        {"large length, reply, junk: found after silence", {{bytesOf({0xAA, 0xFF}) + y + "\x01", 0}, {{}, 200}}, {y}, 0},
        {"bytes keep it from going stale", {{bytesOf({0xAA, 0xFF}), 0}, {QByteArray(10, '\x01'), 150}, {{}, 300}}, {}, 12},
        {"radar frame with escapes", {{info, 0}}, {info}, 0},
        {"radar frame behind junk and before a reply", {{"\x00" + info + y, 0}}, {info, y}, 0},
        {"radar frame with a bad CRC is dropped", {{QByteArray(info).replace(2, 1, "X") + y, 0}}, {y}, 0},
        {"a second 0xF3 ends a radar candidate", {{bytesOf({0xF3, 0x0E}) + info, 0}}, {info}, 0},
        {"radar frame too short", {{bytesOf({0xF3, 0x0E, 0xFC}) + y, 0}}, {y}, 0},
        {"escape before the end byte", {{bytesOf({0xF3, 0x0E, 0x00, 0x00, 0xFA, 0xFC}) + y, 0}}, {y}, 0},
        {"radar frame completed later", {{info.left(4), 0}, {info.mid(4), 150}}, {info}, 0},
        {"radar candidate without end byte is given up at its largest size",
         {{"\xF3" + QByteArray(FrameScanner::MaxRadarFrame, '\x01') + y, 0}}, {y}, 0},
        {"largest multi-page reply, all of it escaped", {{allPages.left(9000), 0}, {allPages.mid(9000), 10}}, {allPages}, 0},
        {"largest multi-page reply behind a reply", {{y + allPages + n, 0}}, {y, allPages, n}, 0},
        // While nothing is awaited a pause inside a frame drops it; while a reply is awaited it waits.
        {"pause inside a reply nobody awaits", {{n.left(14), 0}, {{}, 300}, {n.mid(14), 310}}, {}, 0},
        {"pause inside an awaited reply", {{n.left(14), 0}, {{}, 300}, {{}, 1900}, {n.mid(14), 1950}}, {n}, 0, Case::Yes},
        {"pause inside an awaited radar reply", {{info.left(4), 0}, {{}, 300}, {info.mid(4), 400}}, {info}, 0, Case::Yes},
        {"awaited: a stray start that stays incomplete is kept", {{stray + "\x01", 0}, {{}, 5000}}, {}, 3, Case::Yes},
        {"awaited: reply behind a stray start, junk after it", {{stray + y + "\x01", 0}}, {y}, 0, Case::Yes},
        {"awaited: reply behind a stray start, then the next paused", {{stray + y + n.left(9), 0}, {{}, 400}, {n.mid(9), 450}},
         {y, n}, 0, Case::Yes},
        {"awaited: radar reply behind a stray start", {{stray + info + "\x01", 0}}, {info}, 0, Case::Yes},
        {"awaited: reply behind a stray radar start", {{"\xF3" + y + "\x01\x02", 0}}, {y}, 0, Case::Yes},
        {"awaited: reply behind two stray starts", {{stray + bytesOf({0xAA, 0x30}) + y + "\x01", 0}}, {y}, 0, Case::Yes},
        {"awaited: a bad CRC behind a stray start is no reply", {{stray + badCrc, 0}, {{}, 1000}},
         {}, stray.size() + badCrc.size(), Case::Yes},
    };
    for (const Case& c : cases) {
        for (const bool awaited : {false, true}) {
            // Runs that do not match the case's setting are skipped unless it is Either, so a No
            // case runs once without a reply awaited and a Yes case once with one.
            if (c.awaited != Case::Either && awaited != (c.awaited == Case::Yes))
                continue;
            SCOPED_TRACE(std::string(c.what) + (awaited ? " (reply awaited)" : ""));
            FrameScanner scanner;
            scanner.setReplyAwaited(awaited);
            QList<QByteArray> out;
            for (const Step& step : c.steps) {
                // feed returns how many bytes it could not hold, and none of these cases fills the
                // scanner.
                EXPECT_EQ(scanner.feed(step.bytes, step.atMs), 0);
                // Every frame the scanner can give at this time is drained before the next step.
                while (const auto frame = scanner.next(step.atMs)) {
                    EXPECT_EQ(frame->kind, static_cast<uint8_t>(frame->bytes[0]) == 0xAA
                                               ? FrameScanner::Kind::Controller
                                               : FrameScanner::Kind::Radar);
                    out.append(frame->bytes);
                }
            }
            EXPECT_EQ(out, c.frames);
            // size() is the number of bytes still held after all steps.
            EXPECT_EQ(scanner.size(), c.heldAfter);
        }
    }
}

TEST(FrameScanner, AStrayStartWithJunkBehindTheReplyHoldsItUntilSilence)
{
    FrameScanner scanner;
    // A stray radar start, a whole reply, then junk.
    scanner.feed(QByteArray("\xF3", 1) + frameOf("y") + QByteArray("\x01\x02", 2), 0);
    // At 199 ms nothing comes out. At 200 ms of silence the stray start is given up and the reply
    // behind it is found.
    EXPECT_FALSE(scanner.next(199));
    const auto frame = scanner.next(200);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes, frameOf("y"));
}

TEST(FrameScanner, SilenceDropsTheCandidateWithOneCount)
{
    FrameScanner scanner;
    scanner.feed(QByteArray("\xAA\x40\x01\x02", 4), 1000);
    // 100 ms of silence keeps the four bytes and counts none of them stale.
    EXPECT_FALSE(scanner.next(1100));
    EXPECT_EQ(scanner.takeStaleBytes(), 0);
    // 200 ms after the feed the candidate is dropped, and nothing is left held.
    EXPECT_FALSE(scanner.next(1200));
    EXPECT_TRUE(scanner.isEmpty());
    // The four dropped bytes are counted once, and reading the count resets it to zero.
    EXPECT_EQ(scanner.takeStaleBytes(), 4);
    EXPECT_EQ(scanner.takeStaleBytes(), 0);
}

TEST(FrameScanner, TheSilenceRuleComesBackWhenNothingIsAwaitedAnyMore)
{
    FrameScanner scanner;
    scanner.setReplyAwaited(true);
    scanner.feed(QByteArray("\xAA\x40\x01\x02", 4), 1000);
    // 3000 ms of silence drops nothing while a reply is awaited.
    EXPECT_FALSE(scanner.next(4000));
    EXPECT_EQ(scanner.size(), 4);
    EXPECT_EQ(scanner.takeStaleBytes(), 0);
    scanner.setReplyAwaited(false);
    // Once nothing is awaited, the same time drops the bytes at once, with no new feed.
    EXPECT_FALSE(scanner.next(4000));
    EXPECT_TRUE(scanner.isEmpty());
    EXPECT_EQ(scanner.takeStaleBytes(), 4);
}

TEST(FrameScanner, HoldsNoMoreThanItsCapacity)
{
    FrameScanner scanner;
    const QByteArray partial("\xAA\xFF", 2);
    // A two-byte candidate with a large length, which is held.
    EXPECT_EQ(scanner.feed(partial, 0), 0);
    const QByteArray flood(FrameScanner::Capacity, '\x01');
    // The flood fills the scanner to Capacity, and the return is the count that did not fit: 2 +
    // Capacity − Capacity = 2.
    EXPECT_EQ(scanner.feed(flood, 0), partial.size());
    EXPECT_EQ(scanner.size(), FrameScanner::Capacity);
    // The junk goes with the next scan, and room comes back.
    EXPECT_FALSE(scanner.next(0));
    EXPECT_TRUE(scanner.isEmpty());
    // After the junk is scanned away, a new frame is taken whole and found.
    EXPECT_EQ(scanner.feed(frameOf("y"), 0), 0);
    EXPECT_TRUE(scanner.next(0));
}

QByteArray radarInfo()
{
    // A short radar frame built from a four-byte payload.
    return buildRadarFrame(QByteArray("\x0E" "RZV", 4));
}

} // namespace

TEST(FrameScanner, AwaitedRadarFrameWithABadCrcIsGivenOutNotIntact)
{
    // The third byte is replaced, so the frame's CRC no longer matches.
    const QByteArray bad = radarInfo().replace(2, 1, "X");
    const QByteArray y = frameOf("y");
    FrameScanner scanner;
    scanner.feed(bad + y, 0);
    // With the second argument true, the bad radar frame is given out marked not intact instead of
    // being dropped, and the good reply behind it still follows.
    const auto first = scanner.next(0, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, FrameScanner::Kind::Radar);
    EXPECT_FALSE(first->intact);
    EXPECT_EQ(first->bytes, bad);
    const auto second = scanner.next(0, true);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->intact);
    EXPECT_EQ(second->bytes, y);
    EXPECT_TRUE(scanner.isEmpty());
}

TEST(FrameScanner, AGoodRadarFrameIsIntact)
{
    FrameScanner scanner;
    scanner.feed(radarInfo(), 0);
    const auto frame = scanner.next(0, true);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->intact);
    EXPECT_EQ(frame->bytes, radarInfo());
}

TEST(FrameScanner, AStrayRadarStartNeverSwallowsAReplyEvenWhileRadarIsAwaited)
{
    // 0xF3, a whole reply, then some byte that reads as a radar end byte.
    const QByteArray y = frameOf("y");
    FrameScanner scanner;
    // Had 0xFC been taken as the end of a radar frame begun at 0xF3, the reply inside it would be
    // lost.
    scanner.feed("\xF3" + y + "\x01\xFC", 0);
    const auto frame = scanner.next(0, true);
    ASSERT_TRUE(frame);
    // The reply comes out whole, as a controller frame.
    EXPECT_EQ(frame->kind, FrameScanner::Kind::Controller);
    EXPECT_EQ(frame->bytes, y);
}
