// The ".dfs" reader on any file: the table keeps its shape (26 cells a row, the
// last row empty), a refused layout leaves nothing behind, every row of a file
// read whole carries the record of its time, and what the writer makes of such
// a table reads back to the same rows.
#include "data/DataFiles.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkShape(const DataTable& table)
{
    check(table.RowCount() >= 2 && table.IsRowEmpty(table.RowCount() - 1));
    for (int row = 0; row < table.RowCount(); ++row)
        check(table.Row(row).size() == table.ColCount());
}

// Every line of a written file short enough for the reader to take it.
bool linesFitTheReader(QByteArrayView bytes)
{
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end - start >= 250)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace DataFiles;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DataTable table;
    const ReadResult result = ReadDfs(bytes, table, DfsTimeText);
    checkShape(table);
    if (result.Outcome == ReadResult::Status::Legacy)
        check(table.RowCount() == 2 && table.IsRowEmpty(0));
    if (result.Outcome != ReadResult::Status::Ok)
        return 0;
    for (int row = 1; row <= table.RowCount() - 2; ++row) {
        const MeasurementRecord* record = table.Record(row);
        check(record != nullptr && table.Cell(0, row) == DfsTimeText(record->Time));
    }

    // Written again under a header without ';', the rows read back as they are.
    const FileHeader header{QStringLiteral("P:"), QStringLiteral("15"), QStringLiteral("B:"), QStringLiteral("10"),
                            QStringLiteral("S:"), QStringLiteral("5"),  QStringLiteral("I"),  QStringLiteral("x")};
    QStringList dateErrors;
    const QByteArray written = TableBytes(table, header, Format::Dfs, true, {}, &dateErrors);
    check(dateErrors.isEmpty());
    if (!linesFitTheReader(written))
        return 0;
    DataTable again;
    const ReadResult reread = ReadDfs(written, again, DfsTimeText);
    check(reread.Outcome == ReadResult::Status::Ok && reread.Period == QStringLiteral(" 15"));
    check(again.RowCount() == table.RowCount());
    for (int row = 0; row < table.RowCount(); ++row) {
        check(again.Row(row) == table.Row(row));
        const MeasurementRecord* before = table.Record(row);
        const MeasurementRecord* after = again.Record(row);
        check((before == nullptr) == (after == nullptr));
        check(!before || before->Time == after->Time);
    }
    return 0;
}
