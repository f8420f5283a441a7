#pragma once

#include "data/DataTable.h"
#include "data/MeasurementRecord.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Statistics records of the radar's DivoRedu and the table rows built from them.
namespace RadarRecords {

constexpr uint8_t RecordMarker = 0xAA;
constexpr uint8_t UnitMph = 2;
constexpr uint8_t UnitKmh = 3;
// Within a record's raw bytes (from its Unix time on).
constexpr int RawUnitOffset = 4;
constexpr int RawCountsOffset = 5;

// Bits of RecordWarnings.
enum Warning : int32_t {
    UnitMismatch = 1,    // no row for a record of the other unit
    DebuggingRecord = 2, // its row holds only the date
    InvalidRecord = 4,   // the record was skipped
};

// The wall-clock time of the interval of a record stamped `unixTime`, the way
// the sign's data has always been read: the stamp read as UTC, plus an hour
// when the PC's zone has no daylight-saving rule (the C runtime's `daylight`),
// minus 15 minutes. Computed as plain date and time, so it exists in every
// zone, also in the PC's spring gap. Never empty for a 32-bit stamp.
std::optional<double> LocalRecordTime(uint32_t unixTime);

// A record from its 0xAA marker on: the marker, the length byte and the bytes
// that follow, as many as the page reader hands over. Empty when it is no
// record (no marker) or its time is missing or cannot be converted.
std::optional<MeasurementRecord> DecodeRecord(QByteArrayView record);

// The speed unit of the sign's general parameters, which both filters the
// records and follows the data.
enum class SpeedUnit { Kmh, Mph };

struct BuildContext
{
    SpeedUnit Unit = SpeedUnit::Kmh;            // in: the sign's unit; out: the unit of the last row built
    std::function<QString(double)> GridText;     // the column-0 text of a time
    std::function<void(const QString&)> Log;     // one log line, "\r\n" included
    // Called before each record with its index; false ends the loop (Abort).
    std::function<bool(int index)> KeepGoing;
};

struct BuildResult
{
    int32_t Warnings = 0;
    // 2 or 3 when a row of that unit was built: the headers, the class width
    // text and the unit labels then follow it.
    uint8_t LastUnitCode = 0;
    int RowsBuilt = 0;
};

// Sorts the records by time and appends one row per record to `table`, each
// row carrying its record. A record of the other unit and a record too short
// for its unit build no row and leave the list. On return `records` holds only
// the records the loop did not reach (an abort).
BuildResult BuildRowsFromRecords(DataTable& table, std::vector<MeasurementRecord>& records, BuildContext& context);

// Header cells 1 to 20 of a unit's class ranges.
QStringList ClassHeaderTexts(uint8_t unitCode);

// The date-time text of log lines: unambiguous, with seconds.
QString LogTimeText(double time);

} // namespace RadarRecords
