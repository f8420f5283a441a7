#pragma once

// Made-up radar records as a scenario lists them: km/h records a quarter hour apart,
// their 17 counts varying from record to record.
#include <QByteArray>
#include <QString>

#include <cstdint>

// Record `i` of such a store, as hex bytes: time (4, low first), unit code 3, the counts.
inline QString radarRecordHex(int i)
{
    const uint32_t time = 1779999300u + 900u * static_cast<uint32_t>(i);
    QByteArray r;
    for (int b = 0; b < 4; ++b)
        r.append(static_cast<char>((time >> (8 * b)) & 0xFF));
    r.append('\x03');
    for (int k = 0; k < 17; ++k)
        r.append(static_cast<char>((i * 7 + k * 13) % 200));
    return QString::fromLatin1(r.toHex(' '));
}
