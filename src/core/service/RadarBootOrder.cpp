#include "service/RadarBootOrder.h"

void RadarBootOrder::Wrote(int page, int refusals)
{
    if (++writes_ == 2)
        second_ = Resume{page, refusals};
}

std::optional<RadarBootOrder::Resume> RadarBootOrder::Quiet()
{
    // With one write, every answer after its first is a copy of that one.
    const bool copyTaken = answers_ > writes_ && writes_ > 1;
    const Resume second = second_;
    *this = RadarBootOrder{};
    if (!copyTaken)
        return std::nullopt;
    return second;
}
