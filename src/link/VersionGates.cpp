/*
 * Turns the controller's reported firmware version into the tests that decide which of the sign's
 * features are offered.
 */
#include "link/VersionGates.h"

namespace VersionGates {

int32_t combinedNumber(int32_t major, int32_t minor)
{
    // Example: major 2, minor 108 gives k 1000, so 2108; minor 5 keeps k 10, so 25.
    int64_t k = 10;
    while (k <= minor)
        k *= 10;
    return static_cast<int32_t>(major * k + minor);
}

bool isExtendedFirmware(int32_t major, int32_t minor, int32_t number)
{
    return (major == 1 && minor >= 111) || number >= 2108;
}

bool hasFlashTiming(int32_t number)
{
    return number >= 2133;
}

} // namespace VersionGates
