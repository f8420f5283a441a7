#pragma once

#include "data/DataTable.h"

#include <QString>

#include <cstdint>
#include <functional>

// The correction and merging of DivoRedu rows: the quarter-hour correction,
// the merge of two rows, the half-hour and hour merges and the restart rows.
// Each works on the table in one pass: rows are marked while walking and
// removed together at the end, so no deletion shifts the rest of the table
// each time.
namespace RowCorrection {

struct Context
{
    bool Kmh = false;                            // the table's unit: km/h (10, 17 classes) or mph (5, 20)
    std::function<QString(double)> GridText;     // the column-0 text of a time
    std::function<void(const QString&)> Log;     // one log line, "\r\n" included
    // Progress of a long step: position and maximum (both data rows).
    std::function<void(int position, int maximum)> Progress;
    // Set when a merge met a row without a record; the caller shows DateConvError.
    bool DateConversionFailed = false;
};

// Puts every row whose minute is off the quarter-hour grid back on it. False
// when the first row had to be deleted for the eleventh time; what was
// corrected until then stays.
bool CorrectQuarterHours(DataTable& table, Context& context);

// Adds data row r into row r + 1 and deletes row r; the merged row keeps row
// r + 1's time and date text when keepLater, else row r's.
void MergeRows(DataTable& table, int r, bool keepLater, Context& context);

enum class MergeKind { HalfHour = 1, Hour = 2 };

// Pairs quarter-hour rows into half hours or half-hour rows into hours.
// method 0 labels a merged interval with its start, method 1 with its end.
void MergeIntervals(DataTable& table, MergeKind kind, int method, Context& context);

// A "Restart" row (with a restart record) before every row that follows a gap
// longer than the storing period (code 0, 1, 2: 15, 30, 60 minutes).
void InsertRestartRows(DataTable& table, uint8_t storingPeriod, Context& context);

// The whole chain after a DivoRedu download, once the rows are built: the
// quarter-hour correction, then the merges the storing period asks for and
// the restart rows. False when the correction failed (nothing was merged).
bool ProcessDivoReduRows(DataTable& table, uint8_t storingPeriod, int method, Context& context);

} // namespace RowCorrection
