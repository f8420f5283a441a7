#pragma once

// Whose "no answer" handler takes a reply timeout: the part that asked for the
// awaited tag, as the reply table routes a reply by its code.
enum class TimeoutRoute {
    ControllerFirmware, // 'w' of the bootloader upload the firmware-update menu started
    DataPages,          // 'x': a radar page (retried) or a collector block of a download
    Probe,              // 'y': the port search's probe
    Clock,              // '}': the clock write with seconds
    RadarBootloader,    // the radar bootloader's entry and page writes
    General,            // everything else, 0 included
};

// controllerUpdateAsked: the firmware-update menu asked for the upload; otherwise a
// 'w' is the modem read's (or an upload the search found) and takes the general way.
TimeoutRoute TimeoutRouteFor(int tag, bool controllerUpdateAsked);
