#include "config/ModemSettings.h"

#include "config/FixedTextField.h"
#include "link/CommandCodes.h"
#include "link/ReplyPayload.h"

namespace {

// Offsets in '@'; the reply 'w' has the state byte before the texts.
constexpr int PinAt = 1;
constexpr int ApnNameAt = PinAt + ModemPinWidth;
constexpr int ServerAt = ApnNameAt + ModemApnNameWidth;
constexpr int ApnUserAt = ServerAt + ModemServerWidth;
constexpr int ApnPasswordAt = ApnUserAt + ModemApnUserWidth;
constexpr int ReplyShift = 1;
constexpr int ReplyStateAt = 1;
constexpr int ReplyVersionAt = ApnPasswordAt + ModemApnPasswordWidth + ReplyShift;

std::optional<int> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || trimmed.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return value;
}

} // namespace

QByteArray EncodeModemSettings(const ModemSettings& s)
{
    QByteArray bytes(ModemSettingsSize, '\0');
    bytes[0] = static_cast<char>(Cmd::WriteModemSettings);
    PutFixedText(bytes, PinAt, ModemPinWidth, s.Pin);
    PutFixedText(bytes, ApnNameAt, ModemApnNameWidth, s.ApnName);
    PutFixedText(bytes, ServerAt, ModemServerWidth, s.ServerAddress);
    PutFixedText(bytes, ApnUserAt, ModemApnUserWidth, s.ApnUser);
    PutFixedText(bytes, ApnPasswordAt, ModemApnPasswordWidth, s.ApnPassword);
    return bytes;
}

ModemReply DecodeModemReply(const ReplyPayload& reply)
{
    ModemReply r;
    r.State = reply[ReplyStateAt];
    r.Settings.Pin = FixedText(reply, PinAt + ReplyShift, ModemPinWidth);
    r.Settings.ApnName = FixedText(reply, ApnNameAt + ReplyShift, ModemApnNameWidth);
    r.Settings.ServerAddress = FixedText(reply, ServerAt + ReplyShift, ModemServerWidth);
    r.Settings.ApnUser = FixedText(reply, ApnUserAt + ReplyShift, ModemApnUserWidth);
    r.Settings.ApnPassword = FixedText(reply, ApnPasswordAt + ReplyShift, ModemApnPasswordWidth);
    r.Version = FixedText(reply, ReplyVersionAt, ModemVersionWidth);
    return r;
}

ServerAddressParts SplitServerAddress(const QString& address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {QString(), address};
    return {address.left(colon), address.mid(colon + 1)};
}

std::optional<int> ModemPortNumber(const QString& text)
{
    const std::optional<int> port = wholeNumber(text);
    if (!port || *port < 1 || *port > ModemPortMax)
        return std::nullopt;
    return port;
}

std::optional<ModemVersionNumber> ParseModemVersionText(const QString& text)
{
    if (!text.startsWith(QLatin1Char('V')))
        return std::nullopt;
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    if (point < 0)
        return ModemVersionNumber{};
    const std::optional<int> major = wholeNumber(trimmed.mid(1, point - 1));
    const std::optional<int> minor = wholeNumber(trimmed.mid(point + 1));
    // A part that is no number (or a sign) leaves the version unknown: no feature is offered on a guess.
    if (!major || !minor || *major < 0 || *minor < 0 || *major > 999 || *minor > 99)
        return ModemVersionNumber{};
    return ModemVersionNumber{*major, *minor, *major * 100 + *minor};
}
