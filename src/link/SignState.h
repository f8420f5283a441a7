#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the connected sign reported about itself: its version, its identification
// (each field's code and text) and what its settings' replies showed of its layout.
struct SignState
{
    int32_t SignVersionMajor = 0;
    int32_t SignVersionMinor = 0;
    int32_t SignVersionNumber = 0;
    int32_t ParameterisedMask = 0;
    QString FactoryId;
    QString RadarTypeCode, RadarTypeText;
    QString DstCode, DstText;
    QString RadarInputCode, RadarInputText;
    QString DigitCode, DigitConfigText;
    QString FwTypeCode, FwTypeText;
    QString DataCollectorCode, DataCollectorText;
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
