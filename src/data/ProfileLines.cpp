#include "data/ProfileLines.h"

#include <QChart>
#include <QPainter>
#include <QPen>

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
    QPen pen(Qt::NoPen);
    pen.setWidth(2);
    QList<QPointF> points;
    for (const Line& line : lines_) {
        if (line.Values.size() < 2)
            continue;
        if (pen.color() != line.Colour || pen.style() == Qt::NoPen) {
            pen.setStyle(Qt::SolidLine);
            pen.setColor(line.Colour);
            painter->setPen(pen);
        }
        points.resize(line.Values.size());
        for (qsizetype i = 0; i < line.Values.size(); ++i)
            points[i] = origin + perClass * static_cast<double>(i) + perCount * line.Values[i];
        painter->drawPolyline(points.constData(), static_cast<int>(points.size()));
    }
    painter->restore();
}
