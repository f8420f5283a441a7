// Downloads 4,000 records from the sign emulator's collector at 115200 baud
// through the download button and prints the elapsed time over the line time
// of the bytes exchanged. 1.0 would be the line itself.
#include "app/MainForm.h"
#include "data/DataTableModel.h"
#include "link/SignState.h"
#include "shell/ProgressForm.h"
#include "support/BenchLink.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int Records = 4000;
    FakeLocale locale;
    BenchLink link(
        QStringLiteral("record.count = %1\nrecord.seed = 5\nrecord.start = 2026-01-01 00:00\n").arg(Records));
    if (!link.open())
        return 1;
    MainForm->Sign().DataCollectorCode = QStringLiteral("S");
    MainForm->DatePicker->setDate(QDate(2025, 1, 1));
    MainForm->show();
    MainForm->RxTimer.setInterval(5);
    MainForm->RxTimer.setEnabled(true);

    QElapsedTimer elapsed;
    elapsed.start();
    MainForm->ButtonDownloadClick();
    RunUntil(elapsed, 120000, [] { return !ProgressForm->isVisible(); });
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    const int rows = MainForm->Grid()->Table().DataRowCount();
    if (rows != Records) {
        std::fprintf(stderr, "downloaded %d of %d records\n", rows, Records);
        return 1;
    }
    // Every frame both ways, line feeds included, as the emulator logged them.
    qint64 bytes = 0;
    for (const auto& frame : link.emulator().frames())
        bytes += frame.bytes.size();
    const double lineMs = LineTimeMs(bytes);
    std::printf("collector download: %d records, %lld bytes, %.1f ms, line time %.1f ms, ratio %.2f\n", Records,
                static_cast<long long>(bytes), ms, lineMs, ms / lineMs);
    return 0;
}
