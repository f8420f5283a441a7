// Who holds the sign's line: only its holder gives it back.
#include "link/LineOperation.h"

#include <gtest/gtest.h>

TEST(LineOwner, OnlyTheHolderGivesTheLineBack)
{
    LineOwner line;
    EXPECT_FALSE(line.held());
    EXPECT_FALSE(line.giveBack(LineOperation::None));
    line.take(LineOperation::RadarDownload);
    EXPECT_TRUE(line.held());
    EXPECT_FALSE(line.giveBack(LineOperation::CollectorDownload));
    EXPECT_EQ(line.holder(), LineOperation::RadarDownload);
    EXPECT_TRUE(line.giveBack(LineOperation::RadarDownload));
    EXPECT_FALSE(line.held());
    // A connection to a sign without firmware turns into its upload.
    line.take(LineOperation::Connection);
    line.take(LineOperation::ControllerFirmware);
    EXPECT_FALSE(line.giveBack(LineOperation::Connection));
    line.free();
    EXPECT_EQ(line.holder(), LineOperation::None);
}

TEST(LineOwner, WhatEachOperationMeansForClosing)
{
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
        SCOPED_TRACE(static_cast<int>(c.operation));
        EXPECT_EQ(LineOwner::writesFirmware(c.operation), c.firmware);
        EXPECT_EQ(LineOwner::fillsTable(c.operation), c.table);
    }
}

TEST(LineOwner, TheDoorAdmitsTheHolderAloneAndShortExchangesOnlyOnAFreeLine)
{
    const LineOperation all[] = {LineOperation::None,          LineOperation::Connection,
                                 LineOperation::CollectorDownload, LineOperation::RadarDownload,
                                 LineOperation::ControllerFirmware, LineOperation::RadarFirmware,
                                 LineOperation::RadarVariables, LineOperation::MemoryDump};
    for (const LineOperation holder : all) {
        LineOwner line;
        line.take(holder);
        for (const LineOperation requester : all)
            EXPECT_EQ(line.admits(requester), requester == holder)
                << LineOwner::logName(holder) << " / " << LineOwner::logName(requester);
    }
}
