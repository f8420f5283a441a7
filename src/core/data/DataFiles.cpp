/*
 * Writes table rows and the four header lines as code-page bytes in the .dfs, .txt and .csv
 * layouts, and reads a .dfs file back into a DataTable. TableBytes joins HeaderBytes with one
 * RowLine per row, and CsvField quotes .csv cells. ReadDfs splits the bytes into header lines, a
 * title row and data rows. It then parses each data row's cell 0 with ParseCellTime to attach a
 * record, and rewrites that cell with the caller's text.
 */
#include "data/DataFiles.h"

#include "app/CodePage.h"
#include "data/DateTimeValue.h"

#include <algorithm>

namespace DataFiles {

namespace {

const QByteArray CrLf("\r\n");
// When a file is read, lines of this many bytes or more are skipped.
constexpr int MaxLineLength = 250;
// The title row's ';' and its commas are looked for only within the first 5000 bytes.
constexpr int LayoutScanBytes = 5000;

QByteArray line(const QString& text)
{
    return CodePage::fromUnicode(text) + CrLf;
}

// The text after the first ':' of a header line.
QString afterColon(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? QString() : text.mid(colon + 1);
}

// Digits only, else empty.
std::optional<int> number(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts; the upper bound keeps only '0' to '9'.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

QString CsvField(const QString& text, const QString& separator)
{
    // Any one character of a multi-character separator forces quotes; a"b becomes "a""b".
    const bool quoted = text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n') ||
                        std::any_of(separator.begin(), separator.end(), [&](QChar c) { return text.contains(c); });
    if (!quoted)
        return text;
    QString field = text;
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QByteArray HeaderBytes(const FileHeader& header, Format format, const QString& separator)
{
    // Only .dfs puts ": " between the ident's label and value; every other line is label, space,
    // value.
    const QString lines[] = {
        header.PeriodLabel + u' ' + header.Period,
        header.BoundLabel + u' ' + header.Bound,
        header.StepLabel + u' ' + header.Step,
        header.IdentLabel + (format == Format::Dfs ? QStringLiteral(": ") : QStringLiteral(" ")) + header.Ident,
    };
    QByteArray out;
    for (const QString& text : lines)
        out += line(format == Format::Csv ? CsvField(text, separator) : text);
    // The export's title row starts a line of its own.
    if (format != Format::Csv)
        out += ';';
    return out;
}

QByteArray RowLine(const QStringList& cells, Format format, const QString& separator)
{
    QString text;
    switch (format) {
    case Format::Dfs: text = cells.join(u','); break;
    case Format::Txt:
        for (const QString& cell : cells)
            text += cell + separator;
        break;
    case Format::Csv:
        for (const QString& cell : cells)
            text += CsvField(cell, separator) + separator;
        break;
    }
    return line(text);
}

QString DfsTimeText(double time)
{
    const QDateTime value = DateTimeValue::ToQDateTime(time);
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QByteArray TableBytes(const DataTable& table, const FileHeader& header, Format format, bool newFile,
                      const QString& separator, QStringList* dateErrors)
{
    QByteArray out;
    if (newFile)
        out += HeaderBytes(header, format, separator);
    // The last table row is never written, and an append (newFile false) also skips the title row
    // in row 0.
    for (int row = newFile ? 0 : 1; row <= table.RowCount() - 2; ++row) {
        QStringList cells = table.Row(row);
        // Only .dfs rewrites cell 0, and only for data rows; the title row keeps its texts.
        if (format == Format::Dfs && row > 0) {
            const MeasurementRecord* record = table.Record(row);
            const QString time = record ? DfsTimeText(record->Time) : QString();
            if (time.isEmpty()) {
                if (dateErrors)
                    dateErrors->append(cells.value(0));
            } else {
                cells[0] = time;
            }
        }
        out += RowLine(cells, format, separator);
    }
    return out;
}

QString DefaultFileName(const QString& ident, const QDateTime& now, const QString& format, int* forbiddenCount)
{
    int forbidden = 0;
    // Each forbidden character counts, so "a/b:c" counts 2 and yields "Temp_" followed by the
    // time.
    for (const QChar c : ident)
        forbidden += ForbiddenNameCharacters.contains(c) ? 1 : 0;
    if (forbiddenCount)
        *forbiddenCount = forbidden;
    return (forbidden ? QStringLiteral("Temp") : ident) + u'_' + now.toString(format);
}

QString ExtensionOfFilter(int filterIndex, const QString& current)
{
    switch (filterIndex) {
    case 2: return QStringLiteral("csv");
    case 3: return QStringLiteral("dfs");
    case 4: return QStringLiteral("txt");
    default: return current;
    }
}

std::optional<double> ParseCellTime(const QString& cell)
{
    // Positions are 1-based and inclusive: field(7, 10) takes QString indexes 6 to 9.
    const auto field = [&](int from, int to) { return number(QStringView(cell).mid(from - 1, to - from + 1)); };
    std::optional<int> year, month, day, hour, minute;
    // Index 17 is the 'a' or 'p' of "03/15/2024 12:30 am", which gives hour 0; "01:05 pm" gives
    // hour 13, and 12 pm stays 12.
    if (cell.size() >= 18 && (cell[17] == u'a' || cell[17] == u'p')) {
        year = field(7, 10);
        month = field(1, 2);
        day = field(4, 5);
        hour = field(12, 13);
        minute = field(15, 16);
        if (hour) {
            if (cell[17] == u'a' && *hour == 12)
                hour = 0;
            else if (cell[17] == u'p' && *hour >= 1 && *hour <= 11)
                *hour += 12;
        }
    } else if (cell.size() == 16 && (cell[4] == u' ' || (cell[4] == u'-' && cell[7] == u'-'))) {
        // A 16-character cell with a space at index 4, or dashes at indexes 4 and 7, is read as
        // year, month, day, hour and minute; any other shape gives no time.
        year = field(1, 4);
        month = field(6, 7);
        day = field(9, 10);
        hour = field(12, 13);
        minute = field(15, 16);
    }
    if (!year || !month || !day || !hour || !minute)
        return std::nullopt;
    return DateTimeValue::Encode(*year, *month, *day, *hour, *minute);
}

ReadResult ReadDfs(QByteArrayView bytes, DataTable& table, const std::function<QString(double)>& gridText)
{
    ReadResult result;

    // The title row's line decides the layout: 25 commas as written, 26 in older files.
    // Counted from the first byte after the ';', so that an empty first title cell counts too.
    const qsizetype semicolon = bytes.first(std::min<qsizetype>(bytes.size(), LayoutScanBytes + 1)).indexOf(';');
    // The loop runs only when a ';' was found, and stops at the title row's CR, at the scan limit
    // or at the end of the bytes.
    int commas = 0;
    for (qsizetype i = semicolon + 1; semicolon >= 0 && i < bytes.size() && i < LayoutScanBytes && bytes[i] != '\r'; ++i)
        commas += bytes[i] == ',' ? 1 : 0;
    const int columns = table.ColCount();
    // With 26 columns, 26 commas mean a comma after every cell and 25 the written layout.
    if (semicolon < 0 || (commas != columns && commas != columns - 1)) {
        // A refused file leaves the table as it was.
        result.Outcome = ReadResult::Status::Legacy;
        return result;
    }
    // From here on the table is changed; ClearData keeps row 0, which SetRow then empties.
    table.ClearData();
    table.SetRow(0, {});
    const bool trailingComma = commas == columns;

    const QList<QByteArrayView> headerLines = [&] {
        QList<QByteArrayView> lines;
        qsizetype start = 0;
        // Header lines end at a LF or at the ';', and at most four are taken; a line without ':'
        // gives an empty value.
        while (lines.size() < 4 && start < semicolon) {
            qsizetype end = bytes.indexOf('\n', start);
            if (end < 0 || end > semicolon)
                end = semicolon;
            lines.append(bytes.sliced(start, end - start));
            start = end + 1;
        }
        return lines;
    }();
    QString* const targets[] = {&result.Period, &result.Bound, &result.Step, &result.Ident};
    for (qsizetype i = 0; i < headerLines.size(); ++i) {
        QByteArrayView text = headerLines[i];
        if (const qsizetype cr = text.indexOf('\r'); cr >= 0)
            text = text.first(cr);
        *targets[i] = afterColon(CodePage::toUnicode(text));
    }

    // The first line after the ';' is the title row, the data rows follow.
    bool titleRow = true;
    const QByteArrayView rest = bytes.sliced(semicolon + 1);
    qsizetype start = 0;
    while (start < rest.size()) {
        qsizetype end = rest.indexOf('\n', start);
        if (end < 0)
            end = rest.size();
        QByteArrayView text = rest.sliced(start, end - start);
        start = end + 1;
        // An overlong line is dropped whole, and titleRow stays set, so the next line read becomes
        // row 0.
        if (text.size() >= MaxLineLength)
            continue;
        if (const qsizetype cr = text.indexOf('\r'); cr >= 0)
            text = text.first(cr);
        QStringList cells = CodePage::toUnicode(text).split(u',');
        // In the older layout each line ends with a comma, which split leaves as a last empty
        // cell.
        if (trailingComma && !cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        table.SetRow(titleRow ? 0 : table.AppendDataRow(), cells.mid(0, columns));
        titleRow = false;
    }

    // The first data row whose cell 0 does not parse stops the read with UnsupportedDate; later
    // rows keep no record and their cell 0 as read.
    for (int r = 1; r <= table.RowCount() - 2; ++r) {
        const auto time = ParseCellTime(table.Cell(0, r));
        if (!time) {
            result.Outcome = ReadResult::Status::UnsupportedDate;
            return result;
        }
        table.SetRecord(r, MeasurementRecord{*time, {}});
        // Cell 0 is rewritten in the caller's format, so the file's date text is not kept.
        table.SetCell(0, r, gridText(*time));
    }
    return result;
}

} // namespace DataFiles
