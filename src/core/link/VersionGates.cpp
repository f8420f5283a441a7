/*
 * Compares the sign's firmware version with fixed thresholds, mostly on the combined number built
 * by combinedNumber.
 */
#include "link/VersionGates.h"


namespace VersionGates {

int32_t combinedNumber(int32_t major, int32_t minor)
{
    // Major 2, minor 133: k goes 10, 100, 1000, giving 2133. Minor 5 gives 25, and minor 0 gives
    // 20.
    int64_t k = 10;
    while (k <= minor)
        k *= 10;
    return static_cast<int32_t>(major * k + minor);
}

bool isExtendedFirmware(int32_t major, int32_t minor, int32_t number)
{
    // Either major 1 with minor 111 or above, or a combined number of 2108 or above.
    return (major == 1 && minor >= 111) || number >= 2108;
}

bool hasFlashTiming(int32_t number)
{
    return number >= 2133;
}

bool hasDigitAndFirmwareType(int32_t number)
{
    return number >= 5133;
}

bool hasTimezoneBlock(int32_t number)
{
    return number >= 5135;
}

bool offersMode16(ModeRadar radar, int32_t number)
{
    switch (radar) {
    case ModeRadar::Radar3: return number >= 5130;
    case ModeRadar::Other: return number >= 1107;
    case ModeRadar::WithoutExtraModes: return false;
    }
    return false;
}

bool offersMode17(bool mode16Offered, int32_t number)
{
    return mode16Offered && number >= 5137;
}

bool isObsoleteProgram(int32_t major, const QString& obsoleteVersion)
{
    bool ok = false;
    // A limit that is not a number never marks the program obsolete. A major at or above the limit
    // does.
    const int limit = obsoleteVersion.trimmed().toInt(&ok);
    return ok && major >= limit;
}

} // namespace VersionGates
