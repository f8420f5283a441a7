// Radar records through the whole row chain (rows, quarter-hour correction,
// half-hour and hour merges, restart rows) at 22,500 and 45,000 records: the
// time should double, not quadruple. Prints the figures; asserts nothing
// about speed.
#include "data/DataTable.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>
#include <time.h>
#include <vector>

namespace {

std::vector<MeasurementRecord> records(int count)
{
    std::vector<MeasurementRecord> list;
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
        list.push_back(*RadarRecords::DecodeRecord(bytes));
    }
    return list;
}

double chainSeconds(int count)
{
    std::vector<MeasurementRecord> list = records(count);
    DataTable table;
    const auto text = [](double time) { return QString::number(time, 'f', 5); };
    QElapsedTimer timer;
    timer.start();
    RadarRecords::BuildContext build;
    build.Unit = RadarRecords::SpeedUnit::Mph;
    build.GridText = text;
    build.Log = [](const QString&) {};
    RadarRecords::BuildRowsFromRecords(table, list, build);
    RowCorrection::Context context;
    context.GridText = text;
    context.Log = build.Log;
    RowCorrection::ProcessDivoReduRows(table, 2, 0, context);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("%d records: %.3f s, %d rows left\n", count, seconds, table.DataRowCount());
    return seconds;
}

} // namespace

int main()
{
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    const double base = chainSeconds(22500);
    const double twice = chainSeconds(45000);
    std::printf("ratio 45,000 / 22,500: %.2f (linear: about 2)\n", twice / base);
    return 0;
}
