/*
 * Converts flash cells between bytes and milliseconds, and checks typed times.
 */
#include "service/FlashTiming.h"

namespace FlashTiming {

uint8_t Encode(int ms, int stepMs)
{
    // Division truncates: 150 ms at step 50 is 3 steps, stored as 0xB3.
    return static_cast<uint8_t>((ms / stepMs + Zero) & 0xFF);
}

int Decode(uint8_t code, int stepMs)
{
    return (static_cast<int>(code) - Zero) * stepMs;
}

bool IsValid(const QString& text, int stepMs, int* value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok || number % stepMs != 0)
        return false;
    if (value)
        *value = number;
    return true;
}

int DelayStepsMax(int onMs, int offMs, int stepMs)
{
    // On 100, Off 150, step 50: (250 - 50) / 50 = 4 steps.
    return (onMs + offMs - stepMs) / stepMs;
}

} // namespace FlashTiming
