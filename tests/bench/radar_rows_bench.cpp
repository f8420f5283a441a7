// Radar records through the whole row chain (rows, quarter-hour correction,
// half-hour and hour merges, restart rows): the plain functions at 22,500 and
// 45,000 records (the time should double, not quadruple), and the main
// window's path, ProcessRadarRecords after a download, at 22,500 (the aim:
// under 0.3 s in a Release build). Prints the figures; asserts nothing about
// speed.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "config/CommonForm.h"
#include "config/RadioGroup.h"
#include "data/DataTable.h"
#include "data/DataTableModel.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"
#include "data/StatisticsDownload.h"
#include "support/ArmReply.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>
#include <time.h>
#include <vector>

namespace {

constexpr uint8_t HourPeriod = 2;

// Seconds of processor time this thread has had: on a busy machine the elapsed
// time says more about the other processes than about the work.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Records as the radar's pages carry them, marker and length byte first.
std::vector<QByteArray> recordBytes(int count)
{
    std::vector<QByteArray> list;
    list.reserve(static_cast<size_t>(count));
    uint32_t stamp = 1782900900;
    for (int i = 0; i < count; ++i) {
        // Mostly whole quarters, now and then one a few minutes off and a gap.
        stamp += i % 97 == 0 ? 3600 : 900;
        const uint32_t at = stamp + (i % 53 == 0 ? 300 : 0);
        QByteArray bytes;
        bytes.append(static_cast<char>(0xAA));
        bytes.append(static_cast<char>(27));
        for (int b = 0; b < 4; ++b)
            bytes.append(static_cast<char>((at >> (8 * b)) & 0xFF));
        bytes.append(static_cast<char>(RadarRecords::UnitMph));
        for (int k = 0; k < 20; ++k)
            bytes.append(static_cast<char>((i + k) % 7));
        list.push_back(bytes);
    }
    return list;
}

double chainSeconds(int count)
{
    std::vector<MeasurementRecord> list;
    for (const QByteArray& bytes : recordBytes(count))
        list.push_back(*RadarRecords::DecodeRecord(bytes));
    DataTable table;
    const auto text = [](double time) { return QString::number(time, 'f', 5); };
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadSeconds();
    RadarRecords::BuildContext build;
    build.Unit = RadarRecords::SpeedUnit::Mph;
    build.GridText = text;
    build.Log = [](const QString&) {};
    RadarRecords::BuildRowsFromRecords(table, list, build);
    RowCorrection::Context context;
    context.GridText = text;
    context.Log = build.Log;
    RowCorrection::ProcessDivoReduRows(table, HourPeriod, 0, context);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("plain functions, %d records: %.3f s (processor %.3f s), %d rows left\n", count, seconds,
                threadSeconds() - cpuStart, table.DataRowCount());
    return seconds;
}

// The records kept as the download's page replies keep them, then the rows
// built as its end builds them: progress window, date texts of the table, log.
bool windowPath(int count)
{
    TestProgramFolder folder;
    FakePrompter prompter;
    CreateAllForms();
    StopReplyTimer();
    MainForm->RxTimer.setEnabled(false);
    MainForm->show();
    CommonForm->RadioUnit->SetItemIndex(1);
    MainForm->Statistics().State().StoringPeriod = HourPeriod;
    MainForm->Statistics().SetRecalculationMethod(0);
    for (const QByteArray& bytes : recordBytes(count))
        MainForm->Statistics().AddRadarRecord(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 static_cast<int>(bytes.size()) - 2);
    const bool allKept = MainForm->Statistics().State().DataRecords.size() == static_cast<size_t>(count);

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadSeconds();
    const StatisticsDownload::RowProcessing result = MainForm->Statistics().ProcessRadarRecords();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double cpu = threadSeconds() - cpuStart;
    const int rows = MainForm->Grid()->Table().DataRowCount();
    FreeAllForms();
    if (!allKept || result != StatisticsDownload::RowProcessing::Done) {
        std::fprintf(stderr, "window path: records not kept or rows not done\n");
        return false;
    }
    std::printf("window path (ProcessRadarRecords), %d records: %.3f s (processor %.3f s; aim: under 0.300 s in a "
                "Release build), %d rows left\n",
                count, seconds, cpu, rows);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const double base = chainSeconds(22500);
    const double twice = chainSeconds(45000);
    std::printf("ratio 45,000 / 22,500: %.2f (linear: about 2)\n", twice / base);
    return windowPath(22500) ? 0 : 1;
}
