// The ".csv" export as LibreOffice Calc opens it: converted headless, with the
// import options the export implies (its separator, '"' quotes, code page
// 1250), every cell lands in its own column and every line in its own row.
#include "data/CsvExport.h"
#include "data/DataFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace DataFiles;

namespace {

struct SheetCell
{
    QString text;
    bool number = false; // Calc took it as a number
    bool operator==(const SheetCell&) const = default;
};
using SheetRow = QList<SheetCell>;
using Sheet = QList<SheetRow>;

QString calcProgram()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// The text of the table cell the reader stands on: its paragraphs with their
// blanks, tabs and line breaks (what lies between the elements is layout).
QString cellText(QXmlStreamReader& xml)
{
    QString text;
    int paragraphs = 0;
    int depth = 0; // inside a paragraph
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == u"table-cell")
            break;
        if (xml.isStartElement() && xml.name() == u"p") {
            if (paragraphs++ > 0)
                text += u'\n';
            ++depth;
        } else if (xml.isEndElement() && xml.name() == u"p") {
            --depth;
        } else if (depth > 0 && xml.isStartElement()) {
            if (xml.name() == u"s")
                text += QString(std::max(1, xml.attributes().value(QStringLiteral("text:c")).toInt()), u' ');
            else if (xml.name() == u"tab")
                text += u'\t';
            else if (xml.name() == u"line-break")
                text += u'\n';
        } else if (depth > 0 && xml.isCharacters()) {
            text += xml.text();
        }
    }
    return text;
}

// The first sheet of a flat OpenDocument spreadsheet, without trailing empty cells and rows.
Sheet readFlatOds(const QByteArray& bytes)
{
    constexpr int MaxRepeat = 100; // Calc repeats empty cells up to the sheet's last column
    Sheet sheet;
    QXmlStreamReader xml(bytes);
    SheetRow row;
    int rowRepeat = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"table")
            break;
        if (xml.isStartElement() && xml.name() == u"table-row") {
            row.clear();
            rowRepeat = std::clamp(xml.attributes().value(QStringLiteral("table:number-rows-repeated")).toInt(), 1, MaxRepeat);
        } else if (xml.isStartElement() && (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell")) {
            const int repeat = std::clamp(xml.attributes().value(QStringLiteral("table:number-columns-repeated")).toInt(), 1, MaxRepeat);
            const bool number = xml.attributes().value(QStringLiteral("office:value-type")) == u"float";
            const SheetCell cell{cellText(xml), number};
            for (int i = 0; i < repeat; ++i)
                row.append(cell);
        } else if (xml.isEndElement() && xml.name() == u"table-row") {
            while (!row.isEmpty() && row.last() == SheetCell{})
                row.removeLast();
            for (int i = 0; i < rowRepeat; ++i)
                sheet.append(row);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    while (!sheet.isEmpty() && sheet.last().isEmpty())
        sheet.removeLast();
    return sheet;
}

// What Calc should hold: the header lines in column A, then the table's rows,
// counts as numbers and everything else as the text written.
Sheet expectedSheet(const DataTable& table, const FileHeader& header)
{
    const auto cell = [](const QString& text) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        return SheetCell{text, digits.match(text).hasMatch()};
    };
    Sheet sheet;
    for (const QString& line : {header.PeriodLabel + u' ' + header.Period, header.BoundLabel + u' ' + header.Bound,
                                header.StepLabel + u' ' + header.Step, header.IdentLabel + u' ' + header.Ident})
        sheet.append({cell(line)});
    for (int r = 0; r <= table.RowCount() - 2; ++r) {
        SheetRow row;
        for (const QString& text : table.Row(r))
            row.append(cell(text));
        while (!row.isEmpty() && row.last() == SheetCell{})
            row.removeLast();
        sheet.append(row);
    }
    return sheet;
}

// Title texts and cells as the program's tables may hold them (the language
// file's headers, locale dates, the row markers), with every separator the
// export can use inside some of them.
void fillSampleTable(DataTable& table)
{
    QStringList title{QStringLiteral("Dátum, idő")};
    for (int k = 0; k < 19; ++k)
        title << QStringLiteral(" %1-%2").arg(k * 10).arg(k * 10 + 9);
    title << QStringLiteral(" >190") << QStringLiteral("Összes; db") << QStringLiteral("Átlag\t(km/h)")
          << QStringLiteral("V85 \"85%\"") << QStringLiteral("Max") << QStringLiteral("Min");
    table.SetRow(0, title);

    QStringList counts{QStringLiteral("03.10.2017 15:12")};
    for (int k = 1; k <= 20; ++k)
        counts << QString::number(k * 7);
    counts << "1470" << "52" << "61" << "64250" << "0";
    table.SetRow(table.AppendDataRow(), counts);

    QStringList restart{QStringLiteral("10/3/2017 3:27 PM"), QStringLiteral("Restart")};
    while (restart.size() < 26)
        restart << QStringLiteral(" ");
    table.SetRow(table.AppendDataRow(), restart);

    QStringList errors{QStringLiteral("2017. 10. 03. 15:42"), QStringLiteral("Conversion Error")};
    while (errors.size() < 21)
        errors << QStringLiteral("0");
    errors << "E" << "E" << "E" << "E" << "E";
    table.SetRow(table.AppendDataRow(), errors);

    QStringList detector{QStringLiteral("2017-10-03 16:00")};
    for (int k = 1; k <= 20; ++k)
        detector << (k % 3 == 0 ? QStringLiteral("-") : QString::number(k));
    detector << "12" << "" << "" << "" << "";
    table.SetRow(table.AppendDataRow(), detector);
}

// Runs Calc headless on the ".csv" file, converting it to a flat spreadsheet
// next to it; the private profile lets it run as root and beside other runs.
std::unique_ptr<QProcess> startConversion(const QString& program, const QString& folder, const QString& csv,
                                          const QString& separator)
{
    // Field separator, text delimiter '"', character set 33 (Windows-1250), from line 1,
    // standard column types, English (USA) numbers, quoted text not forced to text,
    // no special numbers (dates stay the text written).
    const QString options = QStringLiteral("%1,34,33,1,,1033,false,false").arg(separator.at(0).unicode());
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(program, {QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("--infilter=Text - txt - csv (StarCalc):") + options,
                             QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"),
                             folder + QStringLiteral("/out"), csv});
    return process;
}

} // namespace

TEST(CsvExportInCalc, EveryCellLandsInItsColumnForEachSeparator)
{
    const QString program = calcProgram();
    if (program.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it";

    DataTable table;
    fillSampleTable(table);
    const FileHeader header{QStringLiteral("Tárolási periódus:"), QStringLiteral("15 perc"),
                            QStringLiteral("Alsó határ:"),        QStringLiteral("10"),
                            QStringLiteral("Lépcső:"),            QStringLiteral("10"),
                            QStringLiteral("Azonosító"),          QStringLiteral("Fő út 7; \"Kelet\", 2")};
    const Sheet expected = expectedSheet(table, header);

    // The three choices of the separator dialog; the locale's list separator is one of them.
    struct Run
    {
        QString separator;
        std::unique_ptr<QTemporaryDir> folder;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Run> runs;
    for (int choice = 0; choice < 3; ++choice) {
        Run run{CsvExport::SeparatorOfChoice(choice), std::make_unique<QTemporaryDir>(), nullptr};
        ASSERT_TRUE(run.folder->isValid());
        const QString csv = run.folder->filePath(QStringLiteral("export.csv"));
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TableBytes(table, header, Format::Csv, true, run.separator));
        file.close();
        // Side by side: each Calc has a profile of its own.
        run.process = startConversion(program, run.folder->path(), csv, run.separator);
        runs.push_back(std::move(run));
    }
    for (Run& run : runs) {
        const QString name = run.separator == u"\t" ? QStringLiteral("TAB") : run.separator;
        ASSERT_TRUE(run.process->waitForFinished(240'000)) << "Calc did not finish converting with " << name.toStdString();
        ASSERT_EQ(run.process->exitCode(), 0) << run.process->readAll().toStdString();
        QFile converted(run.folder->filePath(QStringLiteral("out/export.fods")));
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly))
            << "no converted file with " << name.toStdString() << ": " << run.process->readAll().toStdString();
        const Sheet sheet = readFlatOds(converted.readAll());
        ASSERT_EQ(sheet.size(), expected.size()) << name.toStdString();
        for (qsizetype r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(sheet[r].size(), expected[r].size()) << name.toStdString() << ": row " << r;
            for (qsizetype c = 0; c < expected[r].size(); ++c) {
                EXPECT_EQ(sheet[r][c].text.toStdString(), expected[r][c].text.toStdString())
                    << name.toStdString() << ": row " << r << " column " << c;
                EXPECT_EQ(sheet[r][c].number, expected[r][c].number)
                    << name.toStdString() << ": row " << r << " column " << c << " " << sheet[r][c].text.toStdString();
            }
        }
    }
}
