#pragma once

#include <QByteArray>

// One stored traffic record: the wall-clock time of its interval and its raw
// bytes (a radar record from its Unix time on, the 50 bytes of a controller
// collector's record, "Restart" for a restart row, empty for a record read
// from a data file).
struct MeasurementRecord
{
    double Time = 0; // days since 30 December 1899, the fraction is the time of day
    QByteArray Raw;
};

// The order of the record store: strictly earlier first.
inline bool CompareRecordTime(const MeasurementRecord& a, const MeasurementRecord& b)
{
    return a.Time < b.Time;
}
