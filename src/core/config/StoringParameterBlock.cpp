/*
 * Builds, encodes and decodes the sign's storing-parameter block, and reads the geometry edits.
 * StoringBlockToWrite turns the window's choices into a block, and EncodeStoringBlock lays it out
 * behind the write command. DecodeStoringReply reads the same offsets back from a reply. The
 * period helpers map between period bytes and list items. RoundHalfEven serves both the mph
 * conversion and the geometry parser.
 */
#include "config/StoringParameterBlock.h"

#include "link/CommandCodes.h"
#include "link/DataCollector.h"
#include "link/ReplyPayload.h"

#include <QLocale>
#include <QRegularExpression>

#include <cfenv>
#include <cmath>

namespace {

// This factor converts the lowest speed class from km/h to mph for mph signs.
constexpr double KmPerMile = 1.609;
constexpr uint8_t OwnCollectorLowestKmh = 10, OwnCollectorLowestMph = 5;
constexpr uint8_t StepKmh = 10, StepMph = 5;

// The low byte goes at `at` and the high byte at `at + 1`. Example: 300 is written as 0x2C, then
// 0x01.
void putUint16(QByteArray& bytes, int at, uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

uint16_t uint16At(const ReplyPayload& reply, int at)
{
    // Rebuilds the little-endian value from two reply bytes, the inverse of putUint16.
    return static_cast<uint16_t>(reply[at] | (reply[at + 1] << 8));
}

} // namespace

QByteArray EncodeStoringBlock(const StoringParameterBlock& block)
{
    QByteArray bytes(StoringBlockSize, '\0');
    bytes[0] = static_cast<char>(Cmd::WriteStoringParams);
    bytes[1] = static_cast<char>(block.CosDelta);
    bytes[2] = static_cast<char>(block.Period);
    bytes[3] = static_cast<char>(block.LowestClass);
    bytes[4] = static_cast<char>(block.ClassStep);
    putUint16(bytes, 5, block.Height);
    putUint16(bytes, 7, block.Offset);
    putUint16(bytes, 9, block.Distance);
    return bytes;
}

StoringParameterBlock DecodeStoringReply(const ReplyPayload& reply)
{
    StoringParameterBlock block;
    block.CosDelta = reply[1];
    block.Period = reply[2];
    block.LowestClass = reply[3];
    block.ClassStep = reply[4];
    block.Height = uint16At(reply, 5);
    block.Offset = uint16At(reply, 7);
    block.Distance = uint16At(reply, 9);
    return block;
}

int StoringPeriodItem(uint8_t periodByte)
{
    // Bytes 0..2 are already item numbers. A byte of 3 maps to item 2, and any other byte maps to
    // item 0.
    if (periodByte <= 2)
        return periodByte;
    return periodByte == 3 ? 2 : 0;
}

bool StoringPeriodOffered(const QString& dataCollectorCode, int periodItem)
{
    // Out-of-range items are never offered. Item 0 is offered for every collector, and the other
    // items only for the radar's collector.
    if (periodItem < 0 || periodItem >= StoringPeriodCount)
        return false;
    return periodItem == 0 || DataCollector::isRadarCollector(dataCollectorCode);
}

int StoringPeriodItemWritten(const StoringWriteChoice& choice)
{
    // A period the collector cannot store falls back to item 0.
    return StoringPeriodOffered(choice.DataCollectorCode, choice.PeriodItem) ? choice.PeriodItem : 0;
}

StoringParameterBlock StoringBlockToWrite(const StoringWriteChoice& choice)
{
    const bool mph = choice.Unit == SpeedUnitMph;
    StoringParameterBlock block;
    block.CosDelta = 100;
    block.Period = static_cast<uint8_t>(StoringPeriodItemWritten(choice));
    if (DataCollector::isRadarCollector(choice.DataCollectorCode)) {
        // Example: a lowest class of 30 on an mph sign becomes 30 / 1.609 ≈ 18.6, which rounds to
        // 19.
        const double lowest = mph ? RoundHalfEven(choice.DefAlsoHatar / KmPerMile) : choice.DefAlsoHatar;
        // The value is masked to the low byte, so a value above 255 keeps only its low eight bits.
        block.LowestClass = static_cast<uint8_t>(static_cast<int>(lowest) & 0xFF);
    } else {
        block.LowestClass = mph ? OwnCollectorLowestMph : OwnCollectorLowestKmh;
    }
    block.ClassStep = mph ? StepMph : StepKmh;
    block.Height = choice.Height;
    block.Offset = choice.Offset;
    block.Distance = choice.Distance;
    return block;
}

double RoundHalfEven(double value)
{
    // The caller's rounding mode is saved and restored, so round-to-nearest applies only here.
    // nearbyint then rounds halves to the even neighbour.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

GeometryValue ParseGeometryText(const QString& text, const QString& decimalSeparator)
{
    GeometryValue result;
    // An empty separator falls back to the dot.
    const QString separator = decimalSeparator.isEmpty() ? QStringLiteral(".") : decimalSeparator;
    // Digits, at most one decimal separator, an optional sign and exponent: no
    // group separators, no other separator than the locale's.
    const QString sep = QRegularExpression::escape(separator);
    // The separator is escaped so that "." matches literally. Example with ",": "12,5" and ",5"
    // match, but "1.000,5" does not.
    const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(sep));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return result;
    bool ok = false;
    // Swapping the separator for a dot lets the C locale parse the text whatever the user's locale
    // is.
    const double value = QLocale::c().toDouble(QString(trimmed).replace(separator, QStringLiteral(".")), &ok);
    if (!ok || !std::isfinite(value))
        return result;
    // Rounding comes before the range check: 65535.4 rounds to 65535 and passes, while 65535.6
    // rounds to 65536 and is refused.
    const double rounded = RoundHalfEven(value);
    if (rounded > GeometryMax) {
        result.status = GeometryValue::Status::TooLarge;
        return result;
    }
    result.status = GeometryValue::Status::Ok;
    // Negative values are accepted but stored as 0. The flag tells the caller that this happened.
    result.negative = rounded < 0;
    result.value = rounded < 0 ? 0 : static_cast<uint16_t>(rounded);
    return result;
}
