#pragma once

#include <cstdint>
#include <span>

// The five values of cells 21 to 25 of a data row, from its class counts.
struct RowStatistics
{
    int32_t Sum = 0;
    int32_t Average = 0;
    int32_t V85 = 0;
    int32_t Maximum = 0;
    int32_t Minimum = 0;
};

// By the radar record's unit code (2 mph, 3 km/h): class width 5 for mph,
// 10 for km/h, 0 for any other code; classes 17 for km/h, otherwise 20.
int RowClassCount(uint8_t unitCode);
uint8_t RowClassWidth(uint8_t unitCode);

// counts[k-1] is the count of class k. Integer arithmetic wraps at 32 bits and
// divides unsigned; the V85 threshold is 85 % of the sum in single precision,
// interpolated linearly inside its class and truncated. A row of zeros gives zeros.
RowStatistics ComputeRowStatistics(uint8_t classWidth, std::span<const int32_t> counts);
