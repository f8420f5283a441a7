// Downloads 2,000 radar records from the sign emulator in multi-page replies
// (5 pages a request) at 115200 baud and prints the elapsed time over the
// line time of the bytes exchanged, the rows built at its end included. 1.0
// would be the line itself.
#include "app/MainForm.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/SignState.h"
#include "service/RadarUnitLink.h"
#include "support/ArmReply.h"
#include "support/BenchLink.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int Records = 2000;
    BenchLink link(QStringLiteral("radar.generate = %1\n").arg(Records));
    if (!link.open())
        return 1;
    MainForm->Sign().DataCollectorCode = QStringLiteral("H");
    MainForm->Statistics().State().RadarMultiPage = 1;
    MainForm->Statistics().State().RadarPagesPerRequest = 5;
    MainForm->Statistics().State().RadarPage = 0;

    QElapsedTimer elapsed;
    elapsed.start();
    // As the download's header leaves it: the download holds the line.
    HoldLine(LineOperation::RadarDownload);
    MainForm->RadarUnit().SendRadarPageRequest();
    RunUntil(elapsed, 120000, [] { return MainForm->RadarUnit().State().AwaitedRadarReply == 0 && !ReplyTimerRunning(); });
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    // The records are quarter hours of one unit: each becomes a row.
    const int received = MainForm->Grid()->Table().DataRowCount();
    if (received != Records) {
        std::fprintf(stderr, "received %d of %d records\n", received, Records);
        return 1;
    }
    qint64 bytes = 0;
    int requests = 0;
    for (const EmulatorProcess::Frame& frame : link.emulator().frames()) {
        bytes += frame.bytes.size();
        if (frame.direction == EmulatorProcess::Direction::ToSign)
            ++requests;
    }
    const double lineMs = LineTimeMs(bytes);
    std::printf("radar download: %d records, %d requests, %lld bytes, %.1f ms, line time %.1f ms, ratio %.3f\n",
                Records, requests, static_cast<long long>(bytes), ms, lineMs, ms / lineMs);
    return 0;
}
