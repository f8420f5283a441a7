#pragma once

#include "link/IdentificationDecoder.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the connected sign reported about itself: its version, its identification
// (each field's code and text) and what its settings' replies showed of its layout.
struct SignState : SignIdentity
{
    bool ShortScheduleRows = true;
    // A weekday schedule reply has come from this sign, so ShortScheduleRows is its own.
    bool ScheduleRowSizeKnown = false;
    // The general parameters as the sign last reported them ('a' without its code).
    QByteArray LastGeneralParams;
    // Set by the reply to the general-parameter read; from then on the splash
    // leaves the unit the sign reported alone.
    bool GeneralParamsReceived = false;

    void reset() { *this = SignState{}; }
};
