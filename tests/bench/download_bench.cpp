// Downloads 4,000 records from the sign emulator's collector at 115200 baud
// through the download button and prints the elapsed time over the line time
// of the bytes exchanged. 1.0 would be the line itself.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "data/DataTableModel.h"
#include "link/SerialPort.h"
#include "shell/ProgressForm.h"
#include "support/EmulatorProcess.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int Records = 4000;
    TestProgramFolder folder;
    FakePrompter prompter;
    FakeLocale locale;
    EmulatorProcess emulator(QStringLiteral("record.count = %1\nrecord.seed = 5\nrecord.start = 2026-01-01 00:00\n").arg(Records));
    if (!emulator.isReady()) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(emulator.errorString()));
        return 1;
    }
    CreateAllForms();
    MainForm->TimeOut.setEnabled(false);
    MainForm->PortSearchActive = false;
    MainForm->DataCollectorCode = QStringLiteral("S");
    MainForm->DatePicker->setDate(QDate(2025, 1, 1));
    MainForm->show();
    MainForm->PortHandle = OpenSerialPort(emulator.linkPath() + QStringLiteral(":115200,8,N,1"));
    if (!MainForm->PortHandle) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(emulator.linkPath()));
        return 1;
    }
    MainForm->RxTimer.setInterval(5);
    MainForm->RxTimer.setEnabled(true);

    QElapsedTimer elapsed;
    elapsed.start();
    MainForm->ButtonDownloadClick();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!ProgressForm->isVisible() || elapsed.elapsed() > 120000)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    const int rows = MainForm->Grid()->Table().DataRowCount();
    FreeAllForms();
    if (rows != Records) {
        std::fprintf(stderr, "downloaded %d of %d records\n", rows, Records);
        return 1;
    }
    // Every frame both ways, line feeds included, as the emulator logged them.
    qint64 bytes = 0;
    for (const auto& frame : emulator.frames())
        bytes += frame.bytes.size();
    const double lineMs = static_cast<double>(bytes) * 10.0 / 115200.0 * 1000.0;
    std::printf("collector download: %d records, %lld bytes, %.1f ms, line time %.1f ms, ratio %.2f\n", Records,
                static_cast<long long>(bytes), ms, lineMs, ms / lineMs);
    return 0;
}
