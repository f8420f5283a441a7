// Who holds the sign's line: only its holder gives it back.
#include "link/HeldLineWatch.h"
#include "link/LineOperation.h"

#include <gtest/gtest.h>

// The line starts free. A give-back by None or by an operation that does not hold it returns false
// and leaves the holder in place; only the holder's own give-back frees it.
TEST(LineOwner, OnlyTheHolderGivesTheLineBack)
{
    LineOwner line;
    EXPECT_FALSE(line.held());
    // A free line has no holder to match, so even None cannot give it back.
    EXPECT_FALSE(line.giveBack(LineOperation::None));
    line.take(LineOperation::RadarDownload);
    EXPECT_TRUE(line.held());
    EXPECT_FALSE(line.giveBack(LineOperation::CollectorDownload));
    EXPECT_EQ(line.holder(), LineOperation::RadarDownload);
    EXPECT_TRUE(line.giveBack(LineOperation::RadarDownload));
    EXPECT_FALSE(line.held());
    // A connection to a sign without firmware turns into its upload.
    line.take(LineOperation::Connection);
    // take() does not check for a current holder: the firmware upload replaces the connection as
    // holder, so the connection's later give-back fails.
    line.take(LineOperation::ControllerFirmware);
    EXPECT_FALSE(line.giveBack(LineOperation::Connection));
    // free() clears the line whoever holds it, leaving None as holder.
    line.free();
    EXPECT_EQ(line.holder(), LineOperation::None);
}

TEST(LineOwner, WhatEachOperationMeansForClosing)
{
    // One row per operation, covering every value listed for the enum. Only the two firmware
    // uploads write firmware, and only the two downloads fill the table; the rest mean neither for
    // closing.
    const struct
    {
        LineOperation operation;
        bool firmware, table;
    } cases[] = {
        {LineOperation::None, false, false},
        {LineOperation::Connection, false, false},
        {LineOperation::CollectorDownload, false, true},
        {LineOperation::RadarDownload, false, true},
        {LineOperation::ControllerFirmware, true, false},
        {LineOperation::RadarFirmware, true, false},
        {LineOperation::RadarVariables, false, false},
        {LineOperation::MemoryDump, false, false},
    };
    for (const auto& c : cases) {
        // The enum's integer value marks which row failed.
        SCOPED_TRACE(static_cast<int>(c.operation));
        EXPECT_EQ(LineOwner::writesFirmware(c.operation), c.firmware);
        EXPECT_EQ(LineOwner::fillsTable(c.operation), c.table);
    }
}

// With None as holder, only a None request is admitted, so a short exchange passes only on a free
// line. Once any operation holds the line, only that same operation is admitted.
TEST(LineOwner, TheDoorAdmitsTheHolderAloneAndShortExchangesOnlyOnAFreeLine)
{
    const LineOperation all[] = {LineOperation::None,          LineOperation::Connection,
                                 LineOperation::CollectorDownload, LineOperation::RadarDownload,
                                 LineOperation::ControllerFirmware, LineOperation::RadarFirmware,
                                 LineOperation::RadarVariables, LineOperation::MemoryDump};
    for (const LineOperation holder : all) {
        LineOwner line;
        // take(None) leaves the line free, which covers the free-line row of the grid.
        line.take(holder);
        for (const LineOperation requester : all)
            EXPECT_EQ(line.admits(requester), requester == holder)
                << LineOwner::logName(holder) << " / " << LineOwner::logName(requester);
    }
}

// A held look starts the idle count, and leftOver turns true once now minus that start reaches the
// grace. From the look at 1000, 3999 is 2999 later and false, and 4000 is exactly 3000 later and
// true.
TEST(HeldLineWatch, AHeldLineIsALeftoverOnlyAfterItsGraceOfUnbrokenIdleness)
{
    constexpr int64_t Grace = 3000;
    HeldLineWatch watch;
    EXPECT_FALSE(watch.leftOver(true, 1000, Grace));
    EXPECT_FALSE(watch.leftOver(true, 3999, Grace));
    EXPECT_TRUE(watch.leftOver(true, 4000, Grace));
    // Work seen in between: the idle time counts afresh.
    EXPECT_FALSE(watch.leftOver(false, 4100, Grace));
    // After the unheld look at 4100, the count restarts here at 4200. So 7100 (2900 later) is
    // false and 7200 (3000 later) is true.
    EXPECT_FALSE(watch.leftOver(true, 4200, Grace));
    EXPECT_FALSE(watch.leftOver(true, 7100, Grace));
    EXPECT_TRUE(watch.leftOver(true, 7200, Grace));
    // A request of the holder, or a new holder, between two looks.
    watch.activity();
    // activity() drops the earlier start, so this look begins a new count: 10299 is 2999 later and
    // false, and 10300 is true.
    EXPECT_FALSE(watch.leftOver(true, 7300, Grace));
    EXPECT_FALSE(watch.leftOver(true, 10299, Grace));
    EXPECT_TRUE(watch.leftOver(true, 10300, Grace));
}
