#include "app/WindowGeometry.h"

#include <algorithm>

namespace WindowGeometry {

namespace {

// One side: its length first, then its start within the area.
void clampSide(qint64 wantedStart, qint64 wantedLength, qint64 areaStart, qint64 areaLength, qint64 minimum,
               int& start, int& length)
{
    const qint64 len = std::min(std::max(wantedLength, minimum), areaLength);
    const qint64 from = std::clamp(wantedStart, areaStart, areaStart + areaLength - len);
    start = static_cast<int>(from);
    length = static_cast<int>(len);
}

} // namespace

QRect clamped(int left, int top, int width, int height, const QRect& available, QSize minimum)
{
    // No screen to go by: the minimum and a place that is surely on some screen.
    const QRect area = available.isEmpty() ? QRect(QPoint(0, 0), QSize(4096, 4096)) : available;
    int x = 0, y = 0, w = 0, h = 0;
    // In 64 bits: the stored values are any ints, and their sums may not fit.
    clampSide(left, width, area.x(), area.width(), minimum.width(), x, w);
    clampSide(top, height, area.y(), area.height(), minimum.height(), y, h);
    return {x, y, w, h};
}

QPoint centredOn(const QRect& owner, QSize own)
{
    return {owner.left() + owner.width() / 2 - own.width() / 2, owner.top() + owner.height() / 2 - own.height() / 2};
}

QPoint keptWithin(QPoint topLeft, QSize own, const QRect& available)
{
    if (available.isEmpty())
        return topLeft;
    const auto side = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return {side(topLeft.x(), own.width(), available.x(), available.width()),
            side(topLeft.y(), own.height(), available.y(), available.height())};
}

} // namespace WindowGeometry
