#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class ReplyPayload;

// The sign's storing and installation parameters: 'S' and 10 bytes to the sign,
// 't' and the same fields from it. Two-byte numbers are little endian; the
// geometry is in cm/m on km/h signs and inch/ft on mph signs, sent as typed.
struct StoringParameterBlock
{
    uint8_t CosDelta = 100;   // correction in percent + 100
    uint8_t Period = 0;       // 0: 15 min, 1: 30 min, 2: 60 min
    uint8_t LowestClass = 0;  // lower bound of the lowest speed class
    uint8_t ClassStep = 0;
    uint16_t Height = 0;
    uint16_t Offset = 0;    // lateral offset from the road
    uint16_t Distance = 0;  // measuring distance
};

constexpr int StoringBlockSize = 11;  // with the code byte
constexpr int StoringPeriodCount = 3;
constexpr int SpeedUnitKmh = 0;
constexpr int SpeedUnitMph = 1;

QByteArray EncodeStoringBlock(const StoringParameterBlock& block);
// The fields of a 't' reply; what the sign left out reads as 0.
StoringParameterBlock DecodeStoringReply(const ReplyPayload& reply);
// The period item a received period byte selects: 3 is taken as 60 minutes, anything unknown as 15.
int StoringPeriodItem(uint8_t periodByte);

// What the storing window writes. A DivoRedu collector ("H") stores in the chosen
// period from the language file's lowest class; the controller's own collector
// always stores quarter hours from 10 km/h (5 mph). The class step is 10 km/h or 5 mph.
struct StoringWriteChoice
{
    QString DataCollectorCode;
    int Unit = SpeedUnitKmh;
    int PeriodItem = 0;
    int DefAlsoHatar = 10;
    uint16_t Height = 0, Offset = 0, Distance = 0;
};
StoringParameterBlock StoringBlockToWrite(const StoringWriteChoice& choice);
// Whether a sign with this collector stores in the period of this item: the
// radar's collector in any, the controller's own (or none) in 15 minutes only.
bool StoringPeriodOffered(const QString& dataCollectorCode, int periodItem);
// The period item the window shows after a write: the controller's collector knows only 15 minutes.
int StoringPeriodItemWritten(const StoringWriteChoice& choice);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// One geometry edit's text, read as a decimal number with the locale's
// decimal separator (no group separators), rounded half to even. A negative
// value reads as 0; a value above what the sign's two bytes hold is refused.
struct GeometryValue
{
    enum class Status { Ok, NotANumber, TooLarge };
    Status status = Status::NotANumber;
    uint16_t value = 0;
    bool negative = false;  // the text was below zero and reads as 0
};
GeometryValue ParseGeometryText(const QString& text, const QString& decimalSeparator);
constexpr int GeometryMax = 65535;
