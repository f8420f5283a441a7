/*
 * Holds a grid of text cells and an optional MeasurementRecord per row. Row 0 is the title row and
 * the last row always stays at the end, so data rows run from 1 to RowCount() - 2. Each row is one
 * std::string of cells, each a varint length followed by UTF-8 bytes, with trailing empty cells
 * dropped. Readers walk it with readVarint; writers decode, change and store it. Each row
 * insertion, removal or reset is bracketed by an about-to and a done call to the observer, and a
 * cell change reports its row and columns.
 */
#include "data/DataTable.h"

#include <algorithm>

namespace {

// Seven bits a byte, lowest first, with the high bit marking that more follow: 300 is written 0xAC
// 0x02.
void appendVarint(std::string& out, size_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

size_t readVarint(const std::string& in, size_t& pos)
{
    size_t value = 0;
    int shift = 0;
    // Reading stops at the end of the string, even in mid-value, so callers clamp the length to
    // the bytes left.
    while (pos < in.size()) {
        const auto byte = static_cast<unsigned char>(in[pos++]);
        value |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
        shift += 7;
    }
    return value;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Cell text straight into the row's bytes: the digits and dates of a row are
// ASCII, which needs no conversion of its own.
void appendUtf8(std::string& out, const QString& text)
{
    // On the first non-ASCII character, the bytes written so far are dropped and the whole text is
    // converted at once, so the result equals toUtf8's.
    const qsizetype start = static_cast<qsizetype>(out.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.resize(static_cast<size_t>(start));
            const QByteArray bytes = text.toUtf8();
            out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
            return;
        }
        out.push_back(static_cast<char>(c.unicode()));
    }
}

QString fromUtf8(const std::string& bytes, size_t pos, size_t length)
{
    return QString::fromUtf8(bytes.data() + pos, static_cast<qsizetype>(length));
}

} // namespace

// At least one column, and two rows from the start: the title row and the last row.
DataTable::DataTable(int colCount)
    : colCount_(std::max(colCount, 1))
    , rows_(2)
{
}

DataTable::~DataTable() = default;

void DataTable::SetColCount(int count)
{
    count = std::max(count, 1);
    // Only rows holding more cells than the new count are rewritten; a wider table needs no
    // change, because Row() pads to the column count.
    if (count == colCount_)
        return;
    if (observer_)
        observer_->aboutToReset();
    colCount_ = count;
    for (int row = 0; row < RowCount(); ++row) {
        std::vector<std::string> cells = decode(row);
        if (static_cast<int>(cells.size()) > colCount_) {
            cells.resize(static_cast<size_t>(colCount_));
            store(row, cells);
        }
    }
    if (observer_)
        observer_->reset();
}

void DataTable::SetRowCount(int count)
{
    // Never fewer than the title row and the last row.
    count = std::max(count, 2);
    const int current = RowCount();
    if (count > current) {
        if (observer_)
            observer_->rowsAboutToBeInserted(current - 1, count - 2);
        // New empty rows go in before the last row, which keeps its contents: growing 3 rows to 5
        // inserts rows 2 and 3 and moves the last row to 4.
        StoredRow last = std::move(rows_.back());
        rows_.back() = StoredRow{};
        rows_.resize(static_cast<size_t>(count));
        rows_.back() = std::move(last);
        if (observer_)
            observer_->rowsInserted();
    } else if (count < current) {
        if (observer_)
            observer_->rowsAboutToBeRemoved(count - 1, current - 2);
        // Shrinking removes the rows just above the last row, which again stays.
        rows_.erase(rows_.begin() + (count - 1), rows_.end() - 1);
        if (observer_)
            observer_->rowsRemoved();
    }
}

bool DataTable::validCell(int col, int row) const
{
    return col >= 0 && col < colCount_ && row >= 0 && row < RowCount();
}

bool DataTable::validDataRow(int row) const
{
    return row >= 1 && row <= RowCount() - 2;
}

std::vector<std::string> DataTable::decode(int row) const
{
    std::vector<std::string> cells;
    const std::string& bytes = rows_[static_cast<size_t>(row)].cells;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // Lengths are clamped to the bytes left, so decoding never reads past the string.
        const size_t length = std::min(readVarint(bytes, pos), bytes.size() - pos);
        cells.emplace_back(bytes, pos, length);
        pos += length;
    }
    return cells;
}

void DataTable::store(int row, const std::vector<std::string>& cells)
{
    size_t used = cells.size();
    // Trailing empty cells are not kept, so an all-empty row stores no bytes, which is what
    // IsRowEmpty tests.
    while (used > 0 && cells[used - 1].empty())
        --used;
    std::string bytes;
    for (size_t i = 0; i < used; ++i) {
        appendVarint(bytes, cells[i].size());
        bytes += cells[i];
    }
    bytes.shrink_to_fit();
    rows_[static_cast<size_t>(row)].cells = std::move(bytes);
}

void DataTable::changed(int row, int firstCol, int lastCol)
{
    if (observer_)
        observer_->cellsChanged(row, firstCol, lastCol);
}

QString DataTable::Cell(int col, int row) const
{
    return QString::fromUtf8(CellBytes(col, row));
}

// The view points into the row's storage and holds only until that row is next written; a column
// past the stored cells gives an empty view.
QByteArrayView DataTable::CellBytes(int col, int row) const
{
    if (!validCell(col, row))
        return {};
    const std::string& bytes = rows_[static_cast<size_t>(row)].cells;
    size_t pos = 0;
    for (int i = 0; pos < bytes.size(); ++i) {
        const size_t length = std::min(readVarint(bytes, pos), bytes.size() - pos);
        if (i == col)
            return QByteArrayView(bytes.data() + pos, static_cast<qsizetype>(length));
        pos += length;
    }
    return {};
}

bool DataTable::IsCellEmpty(int col, int row) const
{
    return Cell(col, row).isEmpty();
}

bool DataTable::IsRowEmpty(int row) const
{
    return row < 0 || row >= RowCount() || rows_[static_cast<size_t>(row)].cells.empty();
}

void DataTable::SetCell(int col, int row, const QString& text)
{
    if (!validCell(col, row))
        return;
    std::vector<std::string> cells = decode(row);
    // Columns between the stored cells and col are filled with empty strings; an empty text in the
    // last cell makes store() shrink the row again.
    if (static_cast<int>(cells.size()) <= col)
        cells.resize(static_cast<size_t>(col) + 1);
    cells[static_cast<size_t>(col)] = utf8(text);
    store(row, cells);
    changed(row, col, col);
}

QStringList DataTable::Row(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    QStringList out;
    out.reserve(colCount_);
    const std::string& bytes = rows_[static_cast<size_t>(row)].cells;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t length = std::min(readVarint(bytes, pos), bytes.size() - pos);
        out.append(fromUtf8(bytes, pos, length));
        pos += length;
    }
    // Pads to the column count, since stored rows drop their trailing empty cells.
    while (out.size() < colCount_)
        out.append(QString());
    return out;
}

void DataTable::SetRow(int row, const QStringList& cells)
{
    if (row < 0 || row >= RowCount())
        return;
    // Encoded at once, as store() would: trailing empty cells are not kept.
    int count = std::min(static_cast<int>(cells.size()), colCount_);
    while (count > 0 && cells[count - 1].isEmpty())
        --count;
    std::string bytes;
    std::string cell;
    for (int i = 0; i < count; ++i) {
        cell.clear();
        appendUtf8(cell, cells[i]);
        appendVarint(bytes, cell.size());
        bytes += cell;
    }
    bytes.shrink_to_fit();
    rows_[static_cast<size_t>(row)].cells = std::move(bytes);
    // The whole row is reported changed, including columns whose text stayed the same.
    changed(row, 0, colCount_ - 1);
}

bool DataTable::AppendCell(int row, const QString& text)
{
    if (row < 0 || row >= RowCount())
        return false;
    std::vector<std::string> cells = decode(row);
    // The first empty cell is reused, else the column after the stored cells: {"a", "", "c"} fills
    // column 1.
    const auto empty = std::find_if(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
    const int col = static_cast<int>(empty - cells.begin());
    if (col >= colCount_)
        return false;
    if (empty == cells.end())
        cells.emplace_back();
    // An empty text is stored as " ", so the cell counts as filled and the next append goes after
    // it.
    cells[static_cast<size_t>(col)] = text.isEmpty() ? std::string(" ") : utf8(text);
    store(row, cells);
    changed(row, col, col);
    return true;
}

int DataTable::AppendDataRow()
{
    // A new data row goes just above the last row and takes that row's index, which is returned.
    const int row = RowCount() - 1;
    if (observer_)
        observer_->rowsAboutToBeInserted(row, row);
    rows_.insert(rows_.end() - 1, StoredRow{});
    if (observer_)
        observer_->rowsInserted();
    return row;
}

int DataTable::AppendDataRow(MeasurementRecord record)
{
    const int row = AppendDataRow();
    // The row is reported inserted before its record is attached.
    rows_[static_cast<size_t>(row)].record = std::make_unique<MeasurementRecord>(std::move(record));
    return row;
}

void DataTable::InsertGridRow(int row)
{
    // Inserts an empty row without a record below `row`, which may be anything from the title row
    // to the last data row.
    if (row < 0 || row > RowCount() - 2)
        return;
    if (observer_)
        observer_->rowsAboutToBeInserted(row + 1, row + 1);
    rows_.insert(rows_.begin() + row + 1, StoredRow{});
    if (observer_)
        observer_->rowsInserted();
}

std::vector<int> DataTable::InsertGridRows(const std::vector<int>& rows)
{
    std::vector<int> below;
    // Only rows in range and not below the previously kept one are taken: a row given twice gets
    // two new rows under it, and a row out of order is skipped.
    for (const int row : rows)
        if (row >= 0 && row <= RowCount() - 2 && (below.empty() || row >= below.back()))
            below.push_back(row);
    if (below.empty())
        return {};
    if (observer_)
        observer_->aboutToReset();
    std::vector<StoredRow> out;
    out.reserve(rows_.size() + below.size());
    std::vector<int> inserted;
    inserted.reserve(below.size());
    auto next = below.begin();
    // Rebuilt in one pass: rows {1, 1, 3} of a 5-row table give new rows at 2, 3 and 6, the
    // indices returned.
    for (size_t row = 0; row < rows_.size(); ++row) {
        out.push_back(std::move(rows_[row]));
        for (; next != below.end() && static_cast<size_t>(*next) == row; ++next) {
            inserted.push_back(static_cast<int>(out.size()));
            out.emplace_back();
        }
    }
    rows_ = std::move(out);
    if (observer_)
        observer_->reset();
    return inserted;
}

void DataTable::DeleteDataRow(int row)
{
    if (!validDataRow(row))
        return;
    if (observer_)
        observer_->rowsAboutToBeRemoved(row, row);
    rows_.erase(rows_.begin() + row);
    if (observer_)
        observer_->rowsRemoved();
}

void DataTable::DeleteDataRowsIf(const std::function<bool(int row)>& remove)
{
    const int last = RowCount() - 2;
    // remove is called for every data row, with its index from before any deletion, before the
    // table changes; the title row and the last row are never dropped.
    std::vector<bool> drop(rows_.size(), false);
    bool any = false;
    for (int row = 1; row <= last; ++row)
        any |= (drop[static_cast<size_t>(row)] = remove(row));
    if (!any)
        return;
    if (observer_)
        observer_->aboutToReset();
    // Kept rows are moved down in place, in order, and then the tail is cut off.
    size_t kept = 1;
    for (size_t row = 1; row < rows_.size(); ++row) {
        if (!drop[row]) {
            if (kept != row)
                rows_[kept] = std::move(rows_[row]);
            ++kept;
        }
    }
    rows_.resize(kept);
    if (observer_)
        observer_->reset();
}

const MeasurementRecord* DataTable::Record(int row) const
{
    // Only data rows have records; the title row and the last row give nullptr.
    return validDataRow(row) ? rows_[static_cast<size_t>(row)].record.get() : nullptr;
}

MeasurementRecord* DataTable::Record(int row)
{
    return validDataRow(row) ? rows_[static_cast<size_t>(row)].record.get() : nullptr;
}

void DataTable::SetRecord(int row, MeasurementRecord record)
{
    if (validDataRow(row))
        rows_[static_cast<size_t>(row)].record = std::make_unique<MeasurementRecord>(std::move(record));
}

void DataTable::ClearRecord(int row)
{
    if (validDataRow(row))
        rows_[static_cast<size_t>(row)].record.reset();
}

std::vector<MeasurementRecord> DataTable::Records() const
{
    // Copies the records in row order, skipping rows that have none.
    std::vector<MeasurementRecord> out;
    for (int row = 1; row <= RowCount() - 2; ++row) {
        if (const MeasurementRecord* record = Record(row))
            out.push_back(*record);
    }
    return out;
}

void DataTable::ClearData()
{
    if (observer_)
        observer_->aboutToReset();
    // Keeps the title row and its cells, replaces everything else with one empty last row, and
    // drops all records.
    rows_.resize(1);
    rows_.emplace_back();
    if (observer_)
        observer_->reset();
}
