// The clock reply and the clock settings block on any bytes: a reply that
// decodes is a real date and time that encodes back to the same bytes, and
// patching the settings block touches only its two cells.
#include "config/ClockCodec.h"

#include <cstdlib>

using namespace ClockCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const int value = FromBcd(data[i]);
        if (value >= 0 && ToBcd(value) != data[i])
            std::abort();
    }

    if (const auto clock = ClockBlock::DecodeReply(data, size)) {
        if (!IsValidDateTime(clock->Year, clock->Month, clock->Day, clock->Hour, clock->Minute))
            std::abort();
        const std::vector<uint8_t> again = clock->Encode(false);
        for (size_t i = 1; i <= 5; ++i)
            if (again[i] != data[i])
                std::abort();
    }

    if (const auto read = ClockSettingsBlock::FromMemoryBlock(data, size)) {
        const int hours = read->TimezoneHours();
        if (hours < -176 || hours > 79)
            std::abort();
        ClockSettingsBlock patched = *read;
        patched.SetTimezoneHours(hours);
        patched.SetDst(read->DstOn());
        if (patched.TimezoneHours() != hours || patched.DstOn() != read->DstOn())
            std::abort();
        patched.SetTimezoneHours(size > 10 ? static_cast<int8_t>(data[10]) : -1);
        patched.SetDst(size > 11 && (data[11] & 1));
        for (size_t i = 0; i < ClockSettingsBlock::Size; ++i) {
            if (i == ClockSettingsBlock::DstIndex || i == ClockSettingsBlock::HoursIndex)
                continue;
            if (patched.Bytes()[i] != read->Bytes()[i])
                std::abort();
        }
    }
    return 0;
}
