#pragma once

#include <QString>

#include <cstdint>

// ParameterisedFlags: fields whose value stands in the firmware configuration
// block in sign memory (the 'n' reply says 'P' for them).
enum ParameterisedFlag : int32_t {
    P_DC = 0x01,  // data collector
    P_RT = 0x02,  // radar type
    P_TZ = 0x04,  // daylight-saving rule
    P_RU = 0x08,  // radar input unit
    P_DG = 0x10,  // digit configuration
    P_FT = 0x20,  // firmware type
};

// The letter of a parameterised field in 'n'.
constexpr uint8_t ParameterisedCode = 'P';

// Offsets in the 'n' payload (byte 0 is the reply code).
namespace SystemInfoOffset {
constexpr int FactoryId = 1;
constexpr int FactoryIdLength = 16;
constexpr int Major = 17;
constexpr int Minor = 18;
constexpr int RadarType = 19;
constexpr int DstRule = 20;
constexpr int RadarInput = 21;
constexpr int DigitConfig = 22;
constexpr int FirmwareType = 23;
} // namespace SystemInfoOffset

// Offsets in the firmware configuration block (sign memory 0x200 on).
namespace FwConfigOffset {
constexpr int DataCollector = 0;
constexpr int Radar = 1;
constexpr int RadarInput = 2;
constexpr int DstRule = 3;
constexpr int DigitConfig = 4;
constexpr int FirmwareType = 5;
constexpr int Length = 6;
} // namespace FwConfigOffset

// The text of a code that no rule knows: "base (7) [0x07]".
QString FallbackText(const QString& base, uint8_t code);

// A code byte kept as a one-character text; Latin-1, so the byte comes back unchanged.
inline QString CodeText(uint8_t code)
{
    return QString(QChar(code));
}
