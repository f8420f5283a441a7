/*
 * Builds and reads the byte payloads that get, set and report a radar variable named by two
 * characters. Both builders share the name check in nameBytes: if it refuses the name, they return
 * nullopt instead of a payload. The parser fills a RadarVariableValue even from a refusal or a
 * short reply, and sets ok only for a full, accepted reply.
 */
#include "service/RadarVariables.h"

#include "service/RadarCodes.h"

namespace {

std::optional<QByteArray> nameBytes(const QString& name)
{
    // Only the first two characters count, and each must be printable ASCII (0x20 to 0x7E), so
    // toLatin1 gives exactly one byte per character; "HIGH" gives "HI", and "H" is refused.
    if (name.size() < 2 || name[0].unicode() > 0x7E || name[1].unicode() > 0x7E || name[0].unicode() < 0x20 ||
        name[1].unicode() < 0x20)
        return std::nullopt;
    return name.left(2).toLatin1();
}

} // namespace

std::optional<QByteArray> radarVariableGetPayload(const QString& name)
{
    const auto bytes = nameBytes(name);
    if (!bytes)
        return std::nullopt;
    QByteArray payload;
    payload.append(static_cast<char>(RadarCmd::GetVariable));
    payload.append('\0');
    payload.append(*bytes);
    return payload;
}

std::optional<QByteArray> radarVariableSetPayload(const QString& name, const QString& value)
{
    const auto bytes = nameBytes(name);
    bool ok = false;
    // Only a decimal number is accepted, after trimming: " -1 " parses, while "0x10" fails, and so
    // does a number outside the range of qlonglong.
    const qlonglong number = value.trimmed().toLongLong(&ok, 10);
    if (!bytes || !ok)
        return std::nullopt;
    // Only the low 16 bits are sent, in two's complement: -1 becomes 0xFFFF, and 70000 (0x11170)
    // becomes 4464 (0x1170).
    const auto low16 = static_cast<uint16_t>(static_cast<unsigned long long>(number) & 0xFFFF);
    QByteArray payload;
    payload.append(static_cast<char>(RadarCmd::SetVariable));
    payload.append('\0');
    payload.append(*bytes);
    payload.append(static_cast<char>(low16 & 0xFF));
    payload.append(static_cast<char>(low16 >> 8));
    return payload;
}

RadarVariableValue parseRadarVariableReply(QByteArrayView payload)
{
    RadarVariableValue result;
    // A refusal names the variable too: it answers only the request for that name.
    if (payload.size() >= 4)
        result.name = QString::fromLatin1(payload.sliced(2, 2));
    // payload[1] is the status byte; an error status or a reply shorter than six bytes leaves ok
    // false and value 0.
    if (payload.size() < 6 || static_cast<uint8_t>(payload[1]) == RadarReply::StatusError)
        return result;
    result.ok = true;
    // The low byte comes first: bytes 0x34 and 0x12 give 0x1234, which is 4660; the value is never
    // negative.
    result.value = static_cast<uint8_t>(payload[4]) | (static_cast<uint8_t>(payload[5]) << 8);
    return result;
}
