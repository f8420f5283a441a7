// What the link awaits is of one frame kind: no awaited value of a radar request or
// of the controller's bootloader is a controller reply code.
#include "link/CommandCodes.h"
#include "link/TimeoutRoute.h"
#include "service/RadarCodes.h"

#include <gtest/gtest.h>

TEST(AwaitKinds, NoAwaitedValueOfOneKindIsAReplyCodeOfAnother)
{
    const struct
    {
        const char* what;
        int tag;
        AwaitKind kind;
        TimeoutRoute route;
    } cases[] = {
        {"radar information and variables", RadarReplyTag, AwaitKind::RadarFrame, TimeoutRoute::General},
        {"radar page", RadarPageTag, AwaitKind::RadarFrame, TimeoutRoute::DataPages},
        {"radar erase", RadarEraseTag, AwaitKind::RadarFrame, TimeoutRoute::General},
        {"radar bootloader entry", AwaitTag::RadarBootloaderEntry, AwaitKind::RadarFrame, TimeoutRoute::RadarBootloader},
        {"radar page write", AwaitTag::RadarPageWrite, AwaitKind::RadarFrame, TimeoutRoute::RadarBootloader},
        {"controller bootloader", AwaitTag::ControllerBootloader, AwaitKind::ControllerBootloader,
         TimeoutRoute::ControllerFirmware},
        {"collector block", Reply::DataBlock, AwaitKind::ControllerFrame, TimeoutRoute::DataPages},
        {"modem settings", Reply::ModemSettings, AwaitKind::ControllerFrame, TimeoutRoute::General},
        {"erase of the controller", Reply::StatisticsErased, AwaitKind::ControllerFrame, TimeoutRoute::General},
        {"nothing", AwaitTag::Nothing, AwaitKind::Nothing, TimeoutRoute::General},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AwaitTag::kindOf(c.tag), c.kind);
        EXPECT_EQ(TimeoutRouteFor(c.tag), c.route);
        for (int code = 0; code < 256; ++code)
            EXPECT_EQ(AwaitTag::awaitsControllerReply(c.tag, static_cast<uint8_t>(code)),
                      c.kind == AwaitKind::ControllerFrame && code == c.tag)
                << code;
    }
}

// The deferred commands go in a fixed order: the connection's radar information first (its
// last step), then the controller's erase, then the radar's; none is lost to another.
TEST(DeferredCommands, GoInTheirOrderAndNoneHidesAnother)
{
    const struct
    {
        int pending;
        int next;
    } cases[] = {
        {0, 0},
        {RadarDeferredInfo, RadarDeferredInfo},
        {RadarDeferredErase, RadarDeferredErase},
        {DeferredStatisticsErase | RadarDeferredErase, DeferredStatisticsErase},
        {RadarDeferredInfo | DeferredStatisticsErase | RadarDeferredErase, RadarDeferredInfo},
        {RadarDeferredErase | 8, RadarDeferredErase},
        {8 | 32, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextDeferredCommand(c.pending), c.next) << c.pending;
}
