#pragma once

#include "link/CommandCodes.h"

#include <cstdint>
#include <initializer_list>

// First payload byte of a radar frame to the radar.
namespace RadarCmd {
constexpr uint8_t Information = 0x0E;
constexpr uint8_t ReadPage = 0x11;
constexpr uint8_t ReadPages = 0x23;
constexpr uint8_t Erase = 0x12;
constexpr uint8_t SetVariable = 0x17;
constexpr uint8_t GetVariable = 0x18;
constexpr uint8_t BootPoll = 0x80;
constexpr uint8_t BootRelease = 0x81;
constexpr uint8_t BootPage = 0x84;
} // namespace RadarCmd

// First payload byte of a radar frame from the radar.
namespace RadarReply {
constexpr uint8_t Information = 0x0E;  // a text
constexpr uint8_t Page = 0x10;         // one data page
constexpr uint8_t Pages = 0x24;        // several data pages
constexpr uint8_t Acknowledge = 0x13;  // of an erase or a variable write; status 0xFF is an error
constexpr uint8_t Variable = 0x19;
constexpr uint8_t Bootloader = 0x82;
constexpr uint8_t StatusError = 0xFF;
} // namespace RadarReply

// TimeOut tags of the radar exchanges.
inline constexpr int RadarReplyTag = AwaitTag::RadarReply;  // information and variables
inline constexpr int RadarPageTag = AwaitTag::RadarPage;
inline constexpr int RadarEraseTag = AwaitTag::RadarErase;

// Exchange.PendingRadarCommand: the deferred commands ParancsTimer sends, one bit each.
inline constexpr int RadarDeferredInfo = 1;
inline constexpr int RadarDeferredErase = 2;
// The controller's erase 'U' that the user confirmed while an operation held the line.
inline constexpr int DeferredStatisticsErase = 4;

// The deferred command that goes next: the connection's radar information (its last step),
// then the controller's erase, then the radar's; a bit of no such command after them, lowest
// first; 0 when none waits.
constexpr int nextDeferredCommand(int pending)
{
    for (const int command : {RadarDeferredInfo, DeferredStatisticsErase, RadarDeferredErase})
        if ((pending & command) != 0)
            return command;
    return pending & -pending;
}
