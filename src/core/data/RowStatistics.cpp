/*
 * Derives a data row's sum, average, V85, maximum and minimum from its speed-class counts, with
 * the class width and class count chosen by the radar's unit code. Class k is taken to span
 * ((k-1)·a, k·a] for width a, and its midpoint k·a − a/2 weights the average. V85 walks the
 * running total up to 85 % of the sum and interpolates inside the class where it is reached. A
 * unit code of neither kind gives width 0, so every value but the sum comes out 0.
 */
#include "data/RowStatistics.h"

#include <climits>
#include <cmath>

namespace {

constexpr uint8_t UnitMph = 2;
constexpr uint8_t UnitKmh = 3;

int32_t asInt(uint32_t value)
{
    return static_cast<int32_t>(value);
}

// Turns non-finite input into 0 and saturates at the int32 limits instead of letting the cast
// overflow.
int32_t truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

int RowClassCount(uint8_t unitCode)
{
    return unitCode == UnitKmh ? 17 : 20;
}

uint8_t RowClassWidth(uint8_t unitCode)
{
    if (unitCode == UnitMph)
        return 5;
    return unitCode == UnitKmh ? 10 : 0;
}

RowStatistics ComputeRowStatistics(uint8_t classWidth, std::span<const int32_t> counts)
{
    const uint32_t a = classWidth;
    // Integer half: for width 5 the midpoint of class 1 is 5 − 2 = 3.
    const uint32_t halfWidth = a / 2;
    const auto count = [&](size_t k) { return static_cast<uint32_t>(counts[k - 1]); };
    const size_t classes = counts.size();

    RowStatistics out;
    uint32_t n = 0;
    for (size_t k = 1; k <= classes; ++k)
        n += count(k);
    out.Sum = asInt(n);
    const bool empty = n == 0;
    // Keeps the divisions from dividing by zero; an empty row then averages 0 and skips the V85
    // walk.
    if (empty)
        n = 1;

    uint32_t weighted = 0;
    for (size_t k = 1; k <= classes; ++k)
        weighted += count(k) * (static_cast<uint32_t>(k) * a - halfWidth);
    out.Average = asInt(weighted / n);

    // V85: walk up to the class in which the running total reaches 85 %.
    const float threshold = static_cast<float>(static_cast<double>(n) * 0.85);
    uint32_t running = 0;
    uint32_t previous = 0;
    size_t taken = 0;
    while (!empty && taken < classes && static_cast<double>(running) < static_cast<double>(threshold)) {
        ++taken;
        previous = running;
        running += count(taken);
    }
    if (taken == 0) {
        out.V85 = 0;
    } else if (n == 1) {
        // A single counted value gives the midpoint of its class, e.g. class 3 at width 10 gives
        // 25.
        out.V85 = asInt(static_cast<uint32_t>(taken - 1) * a + halfWidth);
    } else if (running == previous) {
        // Only a sum that wrapped gets here; no class to interpolate in.
        out.V85 = asInt(static_cast<uint32_t>(taken - 1) * a);
    } else {
        // Example: width 10, ten counts in each of classes 1 and 2, threshold 17; the walk stops
        // at class 2 with previous 10 and running 20, so (17 − 10)·10/10 + 10 = 17.
        const double inside = (static_cast<double>(threshold) - previous) * a / static_cast<double>(running - previous);
        out.V85 = truncated(inside + static_cast<double>(static_cast<uint32_t>(taken - 1) * a));
    }

    for (size_t k = classes; k >= 1; --k) {
        if (counts[k - 1] > 0) {
            // The highest occupied class gives k·a − a/(count+1): one count in class 3 at width 10
            // gives 30 − 5 = 25.
            const uint64_t divisor = static_cast<uint64_t>(count(k)) + 1;
            out.Maximum = asInt(static_cast<uint32_t>(k) * a - static_cast<uint32_t>(a / divisor));
            break;
        }
    }
    for (size_t k = 1; k <= classes; ++k) {
        if (counts[k - 1] > 0) {
            const uint64_t divisor = static_cast<uint64_t>(count(k)) + 1;
            // Mirrors the maximum from the lowest occupied class: one count in class 3 gives 5 +
            // 20 = 25.
            out.Minimum = asInt(static_cast<uint32_t>(a / divisor) + static_cast<uint32_t>(k - 1) * a);
            break;
        }
    }
    return out;
}
