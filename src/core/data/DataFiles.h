#pragma once

#include "data/DataTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The ".dfs" and ".txt" data files (and the header the ".csv" export shares):
// bytes in the Windows code page, lines ending with CR LF. Writers append to
// what a file already holds; only a new file gets the header and the title row.
namespace DataFiles {

// The captions of the four header lines: label and value each.
struct FileHeader
{
    QString PeriodLabel, Period;
    QString BoundLabel, Bound;
    QString StepLabel, Step;
    QString IdentLabel, Ident;
};

enum class Format { Dfs, Txt, Csv };

// The four header lines and, but for ".csv", the ';' that begins the title row's line.
QByteArray HeaderBytes(const FileHeader& header, Format format, const QString& separator = {});

// A ".csv" cell: in quotes (a quote doubled) when it holds a character of the
// separator, a quote or a line break, so that a spreadsheet keeps it in one column.
QString CsvField(const QString& text, const QString& separator);

// One table row as a line of the format (CR LF included): ".dfs" cells
// separated by "," with none after the last one, ".txt" and ".csv" cells each
// followed by the separator (".csv" cells as `CsvField`).
QByteArray RowLine(const QStringList& cells, Format format, const QString& separator);

// "yyyy-MM-dd HH:mm"; empty when the time cannot be shown.
QString DfsTimeText(double time);

// What to append to a file: the header and the title row when `newFile`, then
// the data rows. In ".dfs" data rows cell 0 is the time of the row's record;
// a row without one keeps its text and lands in `dateErrors`.
QByteArray TableBytes(const DataTable& table, const FileHeader& header, Format format, bool newFile,
                      const QString& separator = {}, QStringList* dateErrors = nullptr);

// The characters a default file name may not hold.
inline constexpr QStringView ForbiddenNameCharacters = u"*<>[]+\"'\\/,:;?|$%!&#";

// ident + "_" + now in `format`; "Temp" in place of an ident with forbidden
// characters (their number in `forbiddenCount`, one message each).
QString DefaultFileName(const QString& ident, const QDateTime& now, const QString& format, int* forbiddenCount = nullptr);

// The save dialog's default extension once the user picked filter `filterIndex`
// (1 first): 2 "csv", 3 "dfs", 4 "txt"; the others leave `current`. The
// filter chooses the extension only, never the content.
QString ExtensionOfFilter(int filterIndex, const QString& current);

// Cell 0 of a file's data row: "MM/dd/yyyy hh:mm am|pm", "yyyy MM dd hh:mm" or "yyyy-MM-dd hh:mm".
std::optional<double> ParseCellTime(const QString& cell);

struct ReadResult
{
    enum class Status { Ok, Legacy, UnsupportedDate };
    Status Outcome = Status::Ok;
    // The values of the four header lines (after their first ':').
    QString Period, Bound, Step, Ident;
};

// The largest ".dfs" file read: 65,536 lines of 256 bytes, well above the
// 65,535 rows of the largest download. A larger file is refused, not cut.
constexpr qint64 MaxReadBytes = 16 * 1024 * 1024;

// Loads a ".dfs" file into the table (cleared first, title row included):
// rows with the record of their time, cell 0 as `gridText` writes a time.
// Files with 25 commas a line (as written) and with a comma after every cell
// (older files) are both read; a file of another layout (Legacy) leaves the
// table untouched.
ReadResult ReadDfs(QByteArrayView bytes, DataTable& table, const std::function<QString(double)>& gridText);

} // namespace DataFiles
