#pragma once

// Whose "no answer" handler takes a reply timeout: the part that asked for the
// awaited tag, as the reply table routes a reply by its code.
enum class TimeoutRoute {
    ControllerFirmware, // a prompt of the controller's bootloader upload
    DataPages,          // 'x': a radar page (retried) or a collector block of a download
    Probe,              // 'y': the port search's probe
    Clock,              // '}': the clock write with seconds
    RadarBootloader,    // the radar bootloader's entry and page writes
    General,            // everything else, 0 included
};

// By the awaited tag alone: the tags of each frame kind lie apart (AwaitTag::kindOf).
TimeoutRoute TimeoutRouteFor(int tag);
