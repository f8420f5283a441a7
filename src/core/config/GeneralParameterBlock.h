#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The sign's general display parameters: the payload of the write 'R' and of
// the reply 'a', 42 bytes with the code.
struct GeneralParameterBlock
{
    static constexpr std::size_t Size = 42;
    static constexpr std::size_t IdentificationLength = 30;
    static constexpr uint8_t DotFlashBlinking = 250;

    // In the sign's code page, at most 30 bytes; a blank first marks demo mode.
    std::string Identification;
    uint8_t Unit = 0;  // 0 km/h, 1 mph
    uint8_t IntensityMin = 1;
    uint8_t IntensityMax = 100;
    uint8_t SpeedMin = 0;
    uint8_t SpeedMax = 0;
    uint8_t SpeedLimit = 0;
    uint8_t SpeedFlash = 0;
    uint8_t Mode = 0;
    uint8_t SlowDown = 0;
    uint8_t Schedule = 0;  // not 0: the weekly schedules are in force
    uint8_t DotFlash = 0;

    // From a reply payload ('a' and 41 bytes); bytes beyond size read as 0, and
    // the identification ends at its first NUL.
    static GeneralParameterBlock Decode(const uint8_t* payload, std::size_t size);
    // The write 'R': the identification cut to 30 bytes, NUL-padded.
    std::array<uint8_t, Size> Encode() const;
};
