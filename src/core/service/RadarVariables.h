#pragma once

// The radar's named 16-bit variables on the wire.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

// The ten variables the read-all and reset walks go through, in order.
inline constexpr std::array<const char*, 10> RadarVariableNames = {"HI", "LO", "SP", "SF", "ST",
                                                                   "UN", "BN", "RS", "RA", "MO"};

// 0x18, 0, two name characters; nullopt for a name of fewer than two
// characters or one outside ASCII.
std::optional<QByteArray> radarVariableGetPayload(const QString& name);
// 0x17, 0, two name characters, the value's low 16 bits low byte first;
// nullopt also for a value that is not a decimal integer.
std::optional<QByteArray> radarVariableSetPayload(const QString& name, const QString& value);

struct RadarVariableValue
{
    bool ok = false; // status not 0xFF and the reply long enough
    QString name;    // also of a refusal; empty when the reply is too short to name one
    int value = 0;
};
// Reply 0x19: status, two name characters, the value low byte first.
RadarVariableValue parseRadarVariableReply(QByteArrayView payload);
