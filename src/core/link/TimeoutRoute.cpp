#include "link/TimeoutRoute.h"

#include "link/CommandCodes.h"

#include <array>

namespace {

struct RouteEntry
{
    int tag;
    TimeoutRoute route;
};

// The tags whose part has a timeout of its own; any other goes the general way.
constexpr std::array<RouteEntry, 7> Routes{{
    {AwaitTag::ControllerBootloader, TimeoutRoute::ControllerFirmware},
    {Reply::DataBlock, TimeoutRoute::DataPages},
    {AwaitTag::RadarPage, TimeoutRoute::DataPages},
    {Reply::ProbeAnswer, TimeoutRoute::Probe},
    {Reply::ClockWithSecondsSet, TimeoutRoute::Clock},
    {AwaitTag::RadarBootloaderEntry, TimeoutRoute::RadarBootloader},
    {AwaitTag::RadarPageWrite, TimeoutRoute::RadarBootloader},
}};

} // namespace

TimeoutRoute TimeoutRouteFor(int tag)
{
    for (const RouteEntry& entry : Routes) {
        if (entry.tag == tag)
            return entry.route;
    }
    return TimeoutRoute::General;
}
