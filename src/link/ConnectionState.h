#pragma once

#include "link/FrameScanner.h"
#include "link/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Milliseconds since the first call, from a steady clock.
qint64 MonotonicMs();

// The main window's line to the sign: the port and its search, and what the
// receive tick holds between and during its runs.
struct ConnectionState
{
    // ---- receive
    bool RxWakePosted = false;
    QByteArray RxBuffer;
    uint32_t RxLength = 0;
    uint32_t TickRxCount = 0;
    uint32_t RadarFrameLength = 0;
    int32_t RxIntervalNormal = 5;
    int32_t RxIntervalSlow = 200;
    // Owns the bytes between ticks; RxBuffer holds only the frame being handled.
    FrameScanner RxScanner;
    // Milliseconds of a steady clock, for the scanner's silence (tests set their own).
    std::function<qint64()> RxClockMs = MonotonicMs;
    int32_t UnawaitedReplies = 0;
    uint8_t UnawaitedLastCode = 0;
    qint64 UnawaitedLoggedMs = -1;
    bool RxOverflowLogged = false;
    bool BootloaderWaiting = false;
    // The addresses of the last memory read and of the one before it: a block of the one
    // before is a late reply, any other address a wrong one.
    int32_t LastMemoryReadAddress = -1;
    int32_t PreviousMemoryReadAddress = -1;
    // Only whether the clock window is open.
    bool ClockFormOpen = false;

    // ---- serial port and port search
    std::unique_ptr<SerialPort> PortHandle;
    QString PortName;
    bool AutoScan = false;
    int32_t AutoSearchTimeout = 0;
    uint8_t PortSearchIndex = 0;
    bool PortSearchActive = false;
    // The user gave the search up (Abort in the progress window): the next
    // unanswered probe ends it instead of trying the next port.
    bool PortSearchCancelled = false;
    // How long each port of the search has to answer the probe.
    int32_t ProbeTimeoutMs = 8000;
    // How long a line stays held with nothing of its operation going on before the
    // safety net gives it back (tests shorten it).
    int32_t HeldLineGraceMs = 3000;

    void reset() { *this = ConnectionState{}; }
};
