#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QList>
#include <QString>

class QAbstractSeries;
class QChart;

// The class profiles of many rows as lines, drawn by one graphics item in the
// plot area. A line series per row costs a graphics item and a legend marker
// each, and QtCharts adds and removes them at a price that grows with the
// series already on the chart: thousands of rows took minutes.
class ProfileLines : public QGraphicsObject
{
    Q_OBJECT
public:
    struct Line
    {
        QString Title;
        QColor Colour;
        QList<int> Values; // one per class, from the first
    };

    // `anchor` is a series on the same axes: the lines are placed as its points would be.
    explicit ProfileLines(QChart* chart);

    void SetAnchor(QAbstractSeries* anchor);
    void Append(Line line);
    void Clear();
    const QList<Line>& Lines() const { return lines_; }
    // Up to this many distinct segments the lines are drawn 2 wide, beyond it 1.
    static constexpr qsizetype WideSegments = 1000;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void plotAreaChanged();

    QChart* chart_;
    QAbstractSeries* anchor_ = nullptr;
    QList<Line> lines_;
    QRectF area_;
};
