#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The factory default parameters of the language file. Byte fields take the
// low 8 bits of their value, 16-bit fields the low 16 bits, low byte first.
struct FactoryDefaults
{
    QString LocId;
    int32_t Unit = 0, MinInt = 0, MaxInt = 0, MinSp = 0, MaxSp = 0, Limit = 0, Flash = 0, Mode = 0;
    int32_t Tolerance = 0, Schedule = 0, AuxFlash = 0;
    int32_t CosDelta = 0, Period = 0, AlsoHatar = 0, Step = 0, Mag = 0, Uttol = 0, Tav = 0;
};

// 'R' and 41 bytes: the identification text (its first 30 characters in the
// code page, zero-padded), then unit, light intensity, speeds, mode, tolerance,
// schedule switch and dot flash.
QByteArray FactoryGeneralParamsPayload(const FactoryDefaults& defaults);

// 'S' and 10 bytes: cosine correction as on the wire, period, class bound and
// step, mounting height, distance from the road, measuring distance.
QByteArray FactoryStoringParamsPayload(const FactoryDefaults& defaults);
