/*
 * Builds 72 sample column-0 texts (12 months, days 22 and 28, hours 10, 12 and 22, minute 48)
 * through the given formatter.
 */
#include "data/GridColumns.h"

#include "data/DateTimeValue.h"

namespace GridColumns {

QStringList DateSamples(const std::function<QString(double)>& gridText)
{
    QStringList samples;
    for (int month = 1; month <= 12; ++month) {
        for (const int day : {22, 28}) {
            for (const int hour : {10, 12, 22})
                samples.append(gridText(*DateTimeValue::Encode(2028, month, day, hour, 48)));
        }
    }
    return samples;
}

} // namespace GridColumns
