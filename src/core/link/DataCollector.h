#pragma once

#include <QLatin1StringView>
#include <QString>

// Who keeps a sign's traffic data, as its identification names it
// (`DataCollectorCode`): "S" the controller (KVD), "H" the radar's DivoRedu;
// anything else is no collector.
namespace DataCollector {

inline constexpr QLatin1StringView OwnCode("S");
inline constexpr QLatin1StringView RadarCode("H");

// The radar keeps the data: radar pages, storing period, merged intervals.
inline bool isRadarCollector(const QString& code)
{
    return code == RadarCode;
}

} // namespace DataCollector
