#pragma once

#include <cstdint>

// First payload byte of a frame to the sign.
namespace Cmd {
constexpr uint8_t ReadGeneralParams = 'A';
constexpr uint8_t RestartToBootloader = 'B';  // firmware update or software reset
constexpr uint8_t WriteBluetooth = 'C';       // name and password
constexpr uint8_t WriteSaturdaySchedule = 'D';
constexpr uint8_t WriteSundaySchedule = 'E';
constexpr uint8_t ReadWeekdaySchedule = 'F';
constexpr uint8_t WriteFactoryId = 'G';
constexpr uint8_t WriteWeekdaySchedule = 'H';
constexpr uint8_t ReadClock = 'I';
constexpr uint8_t SetClockWithoutSeconds = 'J';
constexpr uint8_t ReadSaturdaySchedule = 'K';
constexpr uint8_t StartDownload = 'L';  // header of the controller's stored statistics
constexpr uint8_t ReadSundaySchedule = 'M';
constexpr uint8_t ReadSystemInfo = 'N';  // identification
constexpr uint8_t NextDataBlock = 'O';
constexpr uint8_t WriteSpecialDays = 'P';
constexpr uint8_t ReadSpecialDays = 'Q';
constexpr uint8_t WriteGeneralParams = 'R';
constexpr uint8_t WriteStoringParams = 'S';  // storing and installation
constexpr uint8_t ReadStoringParams = 'T';
constexpr uint8_t EraseStatistics = 'U';
constexpr uint8_t ReadModemSettings = 'W';
constexpr uint8_t Probe = 'Y';  // is a sign on this port
constexpr uint8_t ResetBluetooth = 'Z';
constexpr uint8_t WriteMemory = '(';
constexpr uint8_t WriteModemSettings = '@';
constexpr uint8_t ReadMemory = '[';  // 16 bytes
constexpr uint8_t SetClockWithSeconds = '{';
} // namespace Cmd

// First payload byte of a frame from the sign, and the bootloader's raw bytes.
namespace Reply {
constexpr uint8_t GeneralParams = 'a';
constexpr uint8_t BootloaderRestart = 'b';
constexpr uint8_t BluetoothWritten = 'c';
constexpr uint8_t SaturdayScheduleWritten = 'd';
constexpr uint8_t SundayScheduleWritten = 'e';
constexpr uint8_t WeekdaySchedule = 'f';
constexpr uint8_t FactoryIdWritten = 'g';  // only stops the timeout
constexpr uint8_t WeekdayScheduleWritten = 'h';
constexpr uint8_t Clock = 'i';
constexpr uint8_t ClockSet = 'j';
constexpr uint8_t SaturdaySchedule = 'k';
constexpr uint8_t DownloadHeader = 'l';
constexpr uint8_t SundaySchedule = 'm';
constexpr uint8_t SystemInfo = 'n';
constexpr uint8_t SpecialDaysWritten = 'p';
constexpr uint8_t SpecialDays = 'q';
constexpr uint8_t GeneralParamsWritten = 'r';
constexpr uint8_t StoringParamsWritten = 's';
constexpr uint8_t StoringParams = 't';
constexpr uint8_t StatisticsErased = 'u';
constexpr uint8_t DownloadEnd = 'v';  // in place of a further data block
constexpr uint8_t ModemSettings = 'w';
constexpr uint8_t DataBlock = 'x';
constexpr uint8_t ProbeAnswer = 'y';
constexpr uint8_t MemoryWritten = ')';
constexpr uint8_t ModemSettingsWritten = '#';
constexpr uint8_t MemoryBlock = ']';
constexpr uint8_t ClockWithSecondsSet = '}';

// Single bytes from the controller's bootloader, not framed.
constexpr uint8_t BootloaderWaiting = '?';
constexpr uint8_t BootloaderNextPage = '#';
constexpr uint8_t BootloaderComplete = '=';
} // namespace Reply

// TimeOut's interval while no request names its own, and again after an exchange ended.
inline constexpr int DefaultTimeoutMs = 2000;

// What the reply timeout awaits (TimeOut.Tag) and of which frame kind. A controller
// reply awaits its own code (1..255); radar frames and the controller bootloader's raw
// bytes await values in ranges of their own, so no awaited value of one kind can be
// taken for a reply code of another.
enum class AwaitKind {
    Nothing,
    ControllerFrame,
    RadarFrame,
    ControllerBootloader, // single raw bytes, not framed
};

namespace AwaitTag {
constexpr int Nothing = 0;                      // no particular reply
constexpr int RadarBase = 0x100;
constexpr int BootloaderBase = 0x200;
constexpr int RadarBootloaderEntry = RadarBase | 1;
constexpr int RadarPageWrite = RadarBase | 2;
constexpr int RadarPage = RadarBase | 3;        // a data page of the radar's download
constexpr int RadarErase = RadarBase | 4;       // the acknowledge of the radar's erase
constexpr int RadarReply = RadarBase | 0xF3;    // the information and the variables
constexpr int ControllerBootloader = BootloaderBase | 1; // a prompt of the controller's bootloader

constexpr AwaitKind kindOf(int tag)
{
    if (tag > 0 && tag < RadarBase)
        return AwaitKind::ControllerFrame;
    if (tag > RadarBase && tag < BootloaderBase)
        return AwaitKind::RadarFrame;
    if (tag > BootloaderBase && tag < BootloaderBase + RadarBase)
        return AwaitKind::ControllerBootloader;
    return AwaitKind::Nothing;
}

// Whether a controller frame of this code answers what is awaited.
constexpr bool awaitsControllerReply(int tag, uint8_t code)
{
    return kindOf(tag) == AwaitKind::ControllerFrame && tag == code;
}

// The two steps of the radar firmware upload that await its bootloader's 0x82.
constexpr bool isRadarUpload(int tag)
{
    return tag == RadarBootloaderEntry || tag == RadarPageWrite;
}
} // namespace AwaitTag
