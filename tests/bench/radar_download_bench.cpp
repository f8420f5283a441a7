// Downloads 2,000 radar records from the sign emulator in multi-page replies
// (5 pages a request) at 115200 baud and prints the elapsed time over the
// line time of the bytes exchanged, the rows built at its end included. 1.0
// would be the line itself.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "data/DataTableModel.h"
#include "link/SerialPort.h"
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

    constexpr int Records = 2000;
    TestProgramFolder folder;
    FakePrompter prompter;
    EmulatorProcess emulator(QStringLiteral("radar.generate = %1\n").arg(Records));
    if (!emulator.isReady()) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(emulator.errorString()));
        return 1;
    }
    CreateAllForms();
    MainForm->TimeOut.setEnabled(false);
    MainForm->PortSearchActive = false;
    MainForm->PortHandle = OpenSerialPort(emulator.linkPath() + QStringLiteral(":115200,8,N,1"));
    if (!MainForm->PortHandle) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(emulator.linkPath()));
        return 1;
    }
    MainForm->DataCollectorCode = QStringLiteral("H");
    MainForm->RadarMultiPage = 1;
    MainForm->RadarPagesPerRequest = 5;
    MainForm->RadarPage = 0;

    QElapsedTimer elapsed;
    elapsed.start();
    MainForm->SendRadarPageRequest();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if ((MainForm->AwaitedRadarReply == 0 && !MainForm->TimeOut.Enabled()) || elapsed.elapsed() > 120000)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    // The records are quarter hours of one unit: each becomes a row.
    const int received = MainForm->Grid()->Table().DataRowCount();
    FreeAllForms();
    if (received != Records) {
        std::fprintf(stderr, "received %d of %d records\n", received, Records);
        return 1;
    }
    qint64 bytes = 0;
    int requests = 0;
    for (const EmulatorProcess::Frame& frame : emulator.frames()) {
        bytes += frame.bytes.size();
        if (frame.direction == EmulatorProcess::Direction::ToSign)
            ++requests;
    }
    const double lineMs = static_cast<double>(bytes) * 10.0 / 115200.0 * 1000.0;
    std::printf("radar download: %d records, %d requests, %lld bytes, %.1f ms, line time %.1f ms, ratio %.3f\n",
                Records, requests, static_cast<long long>(bytes), ms, lineMs, ms / lineMs);
    return 0;
}
