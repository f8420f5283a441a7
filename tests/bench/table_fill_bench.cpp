// Fills the main window's data table with 65,535 rows of 26 cells, shown in
// its view, and prints the memory it took over the empty program and the time.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "data/DataTableModel.h"
#include "support/ArmReply.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"
#include "support/TrafficRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <malloc.h>

namespace {

// Resident memory in KiB.
long residentKiB()
{
    // Reads the kernel's per-process status file, which exists only where /proc does; if it cannot
    // be opened the reading is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmRSS:  12345 kB": the number after the six-character tag is taken
        // as KiB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int Rows = 65535;
    TestProgramFolder folder;
    FakePrompter prompter;
    FakeLocale locale;
    CreateAllForms();
    StopReplyTimer();
    MainForm->RxTimer.setEnabled(false);
    MainForm->show();
    // The wait lets the empty window lay out and paint, so the baseline already holds the shown
    // view.
    QTest::qWait(200);
    // Freed heap pages go back to the system before each reading, so the difference counts memory
    // still held.
    malloc_trim(0);
    const long before = residentKiB();

    QElapsedTimer elapsed;
    elapsed.start();
    DataTable& table = MainForm->Grid()->Table();
    for (int row = 0; row < Rows; ++row) {
        const QDateTime time = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(900LL * row);
        const QStringList cells = trafficRowCells(row, time.toString(QStringLiteral("yyyy.MM.dd HH:mm")));
        table.SetRow(table.AppendDataRow(), cells);
    }
    // Scrolling to the end makes the view lay out the last rows, and the wait lets that paint
    // within the timed span.
    MainForm->AdatokGrid->scrollToBottom();
    QTest::qWait(200);
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    malloc_trim(0);
    const long after = residentKiB();
    // The last row, addressed as Rows, must hold 10 + (Rows - 1) % 9 in cell 25: for 65,535 rows,
    // 65,534 % 9 is 5, so "15".
    const bool complete = table.DataRowCount() == Rows && table.Cell(25, Rows) == QString::number(10 + (Rows - 1) % 9);
    FreeAllForms();
    // A negative reading from residentKiB counts as a failure, like an incomplete table.
    if (!complete || before < 0 || after < 0) {
        std::fprintf(stderr, "table not filled or memory not readable\n");
        return 1;
    }
    std::printf("table fill: %d rows of 26 cells, %.1f MB over the empty program (aim: under 60), %.1f ms\n", Rows,
                static_cast<double>(after - before) / 1024.0, ms);
    return 0;
}
