#pragma once

#include "link/CommandCodes.h"
#include "link/LineOperation.h"

#include <QByteArray>

#include <cstdint>
#include <utility>

// One request to the sign and what answers it. A part builds it and hands it to the
// link, which alone begins it (ControllerLink::Begin) and ends it: by its answer, by its
// wait running out, or interrupted (Abort, a disconnect, a takeover). The link holds at
// most one in hand; a chain is a sequence of them of one owner.
struct Exchange
{
    enum class Framing {
        Controller, // a controller payload: the link frames it and drops what came before it
        Raw,        // bytes written as they are: a radar frame, the probe, a bootloader's record
    };

    // ---- what it asks
    // Whose request: a long operation's, or None for a short exchange on a free line.
    LineOperation Operation = LineOperation::None;
    QByteArray Request;
    Framing Frame = Framing::Controller;
    // The first request of a long operation: the line becomes its own (when free, or its
    // own already, or handed over by the operation it grows out of).
    bool TakesLine = false;
    LineOperation HandedOverFrom = LineOperation::None;

    // ---- what answers it: its reply kind (a controller reply code, a radar or bootloader
    // tag, AwaitTag) and, for a radar request, the radar reply code
    int Awaited = AwaitTag::Nothing;
    uint8_t RadarReply = 0;

    // ---- its own wait, from when it goes out; 0 keeps the interval in force
    int WaitMs = 0;

    static Exchange Controller(LineOperation operation, QByteArray payload, int awaited, int waitMs = 0)
    {
        Exchange e;
        e.Operation = operation;
        e.Request = std::move(payload);
        e.Awaited = awaited;
        e.WaitMs = waitMs;
        return e;
    }
    static Exchange Raw(LineOperation operation, QByteArray bytes, int awaited, int waitMs = 0)
    {
        Exchange e = Controller(operation, std::move(bytes), awaited, waitMs);
        e.Frame = Framing::Raw;
        return e;
    }
    static Exchange Radar(LineOperation operation, QByteArray frame, int tag, uint8_t radarReply, int waitMs = 0)
    {
        Exchange e = Raw(operation, std::move(frame), tag, waitMs);
        e.RadarReply = radarReply;
        return e;
    }
    // The first request of its operation.
    Exchange& TakingLine(LineOperation handedOverFrom = LineOperation::None)
    {
        TakesLine = true;
        HandedOverFrom = handedOverFrom;
        return *this;
    }
    // Whether the line, held by `holder`, may become this exchange's operation's.
    bool MayTakeLineFrom(LineOperation holder) const
    {
        return TakesLine && Operation != LineOperation::None &&
               (holder == LineOperation::None || holder == Operation ||
                (HandedOverFrom != LineOperation::None && holder == HandedOverFrom));
    }
};
