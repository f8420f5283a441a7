#pragma once

#include <cstdint>

// Features of the sign's controller that depend on its firmware version.
namespace VersionGates {

// major * k + minor, k the smallest power of ten above minor, at least 10.
int32_t combinedNumber(int32_t major, int32_t minor);

// Memory map, time offset and the clock with seconds.
bool isExtendedFirmware(int32_t major, int32_t minor, int32_t number);

// Output flash timing dialog.
bool hasFlashTiming(int32_t number);

} // namespace VersionGates
