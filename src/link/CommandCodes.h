#pragma once

#include <array>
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

// What TimeOut.Tag holds besides a reply code: the steps that await no frame.
namespace AwaitTag {
constexpr int Nothing = 0;                      // no particular reply
constexpr int ControllerBootloader = 'w';       // a prompt of the controller's bootloader
constexpr int RadarBootloaderEntry = 1;
constexpr int RadarPageWrite = 2;
constexpr int RadarReply = 0xF3;
} // namespace AwaitTag

// What a command carries and what its sender does with the reply timer.
struct CommandSpec
{
    uint8_t command;
    uint8_t minPayload;    // with the code byte
    uint8_t maxPayload;    // schedules take exactly one of the two (short or full rows)
    uint8_t awaitedReply;  // 0: the reply timer is left untouched
    int intervalMs;        // IntervalKept or IntervalBySender otherwise
};

constexpr int IntervalKept = 0;       // the interval in force stays
constexpr int IntervalBySender = -1;  // depends on who sends it, see below

inline constexpr std::array<CommandSpec, 28> CommandTable{{
    // By sender: the connect sequence keeps the interval, the parameters dialog sets 2000 ms.
    {Cmd::ReadGeneralParams, 1, 1, Reply::GeneralParams, IntervalBySender},
    {Cmd::RestartToBootloader, 1, 1, Reply::BootloaderRestart, IntervalKept},
    {Cmd::WriteBluetooth, 33, 33, Reply::BluetoothWritten, IntervalKept},
    {Cmd::WriteSaturdaySchedule, 41, 46, Reply::SaturdayScheduleWritten, IntervalKept},
    {Cmd::WriteSundaySchedule, 41, 46, Reply::SundayScheduleWritten, IntervalKept},
    {Cmd::ReadWeekdaySchedule, 1, 1, Reply::WeekdaySchedule, IntervalKept},
    {Cmd::WriteFactoryId, 17, 17, Reply::FactoryIdWritten, 1000},
    {Cmd::WriteWeekdaySchedule, 41, 46, Reply::WeekdayScheduleWritten, IntervalKept},
    {Cmd::ReadClock, 1, 1, Reply::Clock, 1000},
    {Cmd::SetClockWithoutSeconds, 7, 7, Reply::ClockSet, IntervalKept},
    {Cmd::ReadSaturdaySchedule, 1, 1, Reply::SaturdaySchedule, IntervalKept},
    // By sender: 2000 ms or 20000 ms, chosen by the download.
    {Cmd::StartDownload, 6, 6, Reply::DownloadHeader, IntervalBySender},
    {Cmd::ReadSundaySchedule, 1, 1, Reply::SundaySchedule, IntervalKept},
    {Cmd::ReadSystemInfo, 1, 1, Reply::SystemInfo, IntervalKept},
    {Cmd::NextDataBlock, 1, 1, Reply::DataBlock, IntervalKept},
    {Cmd::WriteSpecialDays, 41, 41, Reply::SpecialDaysWritten, IntervalKept},
    {Cmd::ReadSpecialDays, 1, 1, Reply::SpecialDays, IntervalKept},
    {Cmd::WriteGeneralParams, 42, 42, Reply::GeneralParamsWritten, IntervalKept},
    {Cmd::WriteStoringParams, 11, 11, Reply::StoringParamsWritten, IntervalKept},
    {Cmd::ReadStoringParams, 1, 1, Reply::StoringParams, 1000},
    {Cmd::EraseStatistics, 1, 1, Reply::StatisticsErased, IntervalKept},
    {Cmd::ReadModemSettings, 1, 1, Reply::ModemSettings, 2000},
    // By sender: 8000 ms in the port search, otherwise what the port dialog or start-up sets.
    {Cmd::Probe, 1, 1, Reply::ProbeAnswer, IntervalBySender},
    {Cmd::ResetBluetooth, 1, 1, 0, IntervalKept},
    {Cmd::WriteMemory, 5, 12, Reply::MemoryWritten, IntervalKept},  // address, length 1..8, data
    {Cmd::WriteModemSettings, 105, 105, Reply::ModemSettingsWritten, IntervalKept},
    {Cmd::ReadMemory, 3, 3, Reply::MemoryBlock, IntervalKept},
    // The automatic clock setting awaits a value of its own.
    {Cmd::SetClockWithSeconds, 8, 8, Reply::ClockWithSecondsSet, IntervalKept},
}};

// nullptr for a byte that is no command.
constexpr const CommandSpec* findCommand(uint8_t command)
{
    for (const CommandSpec& item : CommandTable)
        if (item.command == command)
            return &item;
    return nullptr;
}
