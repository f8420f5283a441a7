#pragma once

#include "link/AcknowledgeCount.h"
#include "service/RadarFirmwareFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// A controller left in its bootloader, remembered for the port it was left on only.
struct BootloaderPort
{
    bool Left = false;
    QString Port;

    explicit operator bool() const { return Left; }
    bool on(const QString& port) const { return Left && Port == port; }
    void set(const QString& port)
    {
        Left = true;
        Port = port;
    }
    void clear() { *this = BootloaderPort{}; }
};

// Where the radar page writes go on from: the page (-1 the blanking write) and the refused
// writes in a row before it.
struct RadarBootStep
{
    int Page = 0;
    int Refusals = 0;
};

// The firmware uploads: the controller's image and its bootloader upload with the
// restart wait after it, and the radar's image and its bootloader steps.
struct FirmwareUploadState
{
    // ---- controller firmware
    QByteArray FirmwareImage;
    uint32_t FirmwareSize = 0;
    int32_t FirmwarePagesLeft = 0;
    int32_t FirmwareStartPage = 0;
    uint8_t FirmwareTailBytes = 0;
    bool FirmwareUploadActive = false;
    int32_t FirmwareUpdateRequested = 0;
    bool AwaitRestart = false;
    // An upload ended before its last page: the controller waits in its bootloader, and
    // its '?' answers the next request on that port as it answers the probe of a port
    // search. Another port opened, or an identification answered, clears it.
    BootloaderPort ControllerInBootloader;
    int32_t RestartCountdown = 0;
    // The count is over and the identification after the restart has not been answered yet:
    // it waits its turn (a free line, no window of the sign's values open), never dropped.
    bool RestartIdentificationDue = false;
    // One second of the restart wait (tests shorten it).
    int32_t RestartTickMs = 1000;

    // ---- radar firmware
    bool RadarFirmwareMode = false;
    RadarImage RadarFirmwareImage{};
    uint8_t RadarBootState = 0;
    // The bootloader answered a poll; the first write waits until the answers stop.
    bool RadarBootAnswered = false;
    int32_t RadarBootPage = 0;
    // The page writes' answers counted since the line was last quiet.
    AcknowledgeCount<RadarBootStep> RadarBootAnswers;
    // An answer came where none was due: no write goes out until the answers have stopped.
    bool RadarBootSettling = false;
    // How long the radar bootloader may take to answer the entry, a page or the release (tests shorten it).
    int32_t RadarBootTimeoutMs = 10000;
    QByteArray RadarBootloaderEntry;

    void reset() { *this = FirmwareUploadState{}; }
};
