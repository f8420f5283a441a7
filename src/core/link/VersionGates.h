#pragma once

#include <QString>

#include <cstdint>

// Every place where the sign's firmware version decides what the program offers.
namespace VersionGates {

// major * k + minor, k the smallest power of ten above minor, at least 10.
int32_t combinedNumber(int32_t major, int32_t minor);

// Memory map, time offset and the clock with seconds ('{' instead of 'J').
bool isExtendedFirmware(int32_t major, int32_t minor, int32_t number);

// Output flash timing dialog.
bool hasFlashTiming(int32_t number);

// Digit configuration and firmware type: in 'n', in the configuration block
// and as lines of the identification text.
bool hasDigitAndFirmwareType(int32_t number);

// Time-zone and daylight-saving block in sign memory, read and written by the clock dialog.
bool hasTimezoneBlock(int32_t number);

// The radars the extra display modes depend on: the DivoRedu radar (type 3),
// the radars that have none of them (types 4 and 5), and every other.
enum class ModeRadar { Radar3, WithoutExtraModes, Other };
// "Mode 16" of the general parameters, by the radar's type code, never by a
// translated text.
bool offersMode16(ModeRadar radar, int32_t number);
// "Mode 17", only where "Mode 16" is offered.
bool offersMode17(bool mode16Offered, int32_t number);

// The firmware is newer than this program knows: obsoleteVersion is the
// language file's ObsoleteVersion, a decimal number.
bool isObsoleteProgram(int32_t major, const QString& obsoleteVersion);

} // namespace VersionGates
