#include "data/ProfileLines.h"

#include <QChart>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QSet>

ProfileLines::ProfileLines(QChart* chart)
    : QGraphicsObject(chart)
    , chart_(chart)
    , area_(chart->plotArea())
{
    // Where QtCharts puts its line series: above the grid and the axes, below bars and the legend.
    setZValue(4);
    connect(chart, &QChart::plotAreaChanged, this, &ProfileLines::plotAreaChanged);
}

void ProfileLines::SetAnchor(QAbstractSeries* anchor)
{
    anchor_ = anchor;
    update();
}

void ProfileLines::Append(Line line)
{
    lines_.append(std::move(line));
    update();
}

void ProfileLines::Clear()
{
    lines_.clear();
    anchor_ = nullptr;
    update();
}

void ProfileLines::plotAreaChanged()
{
    prepareGeometryChange();
    area_ = chart_->plotArea();
}

QRectF ProfileLines::boundingRect() const
{
    return area_;
}

void ProfileLines::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!anchor_ || lines_.isEmpty())
        return;
    // Both axes are linear: three mapped points place every value.
    const QPointF origin = chart_->mapToPosition(QPointF(0, 0), anchor_);
    const QPointF perClass = chart_->mapToPosition(QPointF(1, 0), anchor_) - origin;
    const QPointF perCount = chart_->mapToPosition(QPointF(0, 1), anchor_) - origin;
    painter->save();
    painter->setClipRect(chart_->plotArea());
    // Many rows share their strokes: a segment that another one already drew
    // to within half a pixel at both ends is drawn once. Stroking every row's
    // line took seconds for thousands of rows; the distinct segments are
    // bounded by the plot's height, not by the rows.
    struct Strokes
    {
        QSet<quint64> Drawn;
        QList<QLineF> Segments;
    };
    QHash<QRgb, Strokes> byColour;
    const auto halfPixels = [](double y) { return static_cast<quint64>(qRound64(y * 2)) & 0xFFFFFFF; };
    for (const Line& line : lines_) {
        Strokes& strokes = byColour[line.Colour.rgba()];
        for (qsizetype i = 1; i < line.Values.size(); ++i) {
            const QPointF from = origin + perClass * static_cast<double>(i - 1) + perCount * line.Values[i - 1];
            const QPointF to = origin + perClass * static_cast<double>(i) + perCount * line.Values[i];
            const quint64 key = quint64(i) << 56 | halfPixels(from.y()) << 28 | halfPixels(to.y());
            if (!strokes.Drawn.contains(key)) {
                strokes.Drawn.insert(key);
                strokes.Segments.append(QLineF(from, to));
            }
        }
    }
    qsizetype segments = 0;
    for (const Strokes& strokes : std::as_const(byColour))
        segments += strokes.Segments.size();
    // A wide antialiased stroke costs far more than a thin one: thousands of
    // them took seconds. A crowd of lines is drawn thin; a few keep the usual width.
    const int width = segments <= WideSegments ? 2 : 1;
    for (auto it = byColour.cbegin(); it != byColour.cend(); ++it) {
        // Round ends join the segments of a line as a polyline would.
        painter->setPen(QPen(QColor::fromRgba(it.key()), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawLines(it.value().Segments.constData(), static_cast<int>(it.value().Segments.size()));
    }
    painter->restore();
}
