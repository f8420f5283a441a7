#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace WindowGeometry {

// The smallest main window a stored size gives.
inline constexpr QSize MinimumMainWindow{320, 240};

// A window place and size read from the settings, kept within the screen's
// available area and at least `minimum` (but never larger than the area): a
// stored 16777216 or -5 must not crash the start or put the window out of reach.
QRect clamped(int left, int top, int width, int height, const QRect& available, QSize minimum = MinimumMainWindow);

// Top left of a window of size `own` centred on `owner`, each half cut toward zero.
QPoint centredOn(const QRect& owner, QSize own);

// `topLeft` moved as little as needed for a window of size `own` to lie within
// `available`; one larger than the area keeps its top left corner (and title bar) in it.
QPoint keptWithin(QPoint topLeft, QSize own, const QRect& available);

} // namespace WindowGeometry
