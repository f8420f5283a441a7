// Any column-0 texts, such as a ".dfs" file brings into the table: read back
// without reading outside them, and the ticks of their times lie within the
// points, in order, on whole minutes, at most as many as asked for once a
// step that few fits; so are those of a zoom, within its span.
#include "data/ChartTimeAxis.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<std::optional<double>> times;
    for (const QString& line : text.split(u'\n'))
        times.append(ChartTimeAxis::ParseGridDateTime(line, QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm")));
    const QList<ChartTimeAxis::Tick> ticks =
        ChartTimeAxis::Ticks(times, 8, QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm"));
    double last = -1;
    for (const ChartTimeAxis::Tick& tick : ticks) {
        if (tick.Position < 0 || tick.Position > static_cast<double>(times.size() - 1) || tick.Position < last)
            std::abort();
        if (std::fabs(tick.Time * 1440 - std::round(tick.Time * 1440)) > 1e-6 || tick.Label.isEmpty())
            std::abort();
        last = tick.Position;
    }
    // A zoom on the middle third: its labels within it, in order.
    const double from = static_cast<double>(times.size()) / 3, to = 2 * from;
    QStringList texts;
    for (qsizetype i = 0; i < times.size(); ++i)
        texts.append(QString::number(i));
    const ChartTimeAxis::PointTimes pointTimes{times, QStringLiteral("yyyy.MM.dd"), QStringLiteral("HH:mm")};
    last = from;
    for (const ChartTimeAxis::Tick& tick : ChartTimeAxis::ViewTicks(pointTimes, texts, from, to, 8)) {
        if (tick.Position < last || tick.Position > to || tick.Label.isEmpty())
            std::abort();
        last = tick.Position;
    }
    return 0;
}
