/*
 * Packs and unpacks the modem settings written with '@' and read back in 'w', and maps the fields
 * read to the window's six edits and back. In '@' the fields sit at 1 (PIN, 4), 5 (APN name, 30),
 * 35 (server, 50), 85 (APN user, 10) and 95 (APN password, 10), ending at 105. The reply carries a
 * state byte at 1, so every text is one byte later, followed by a 10-byte version at 106, 116
 * bytes in all. ModemFieldsToWrite depends on ReadTextField to tell untouched edits from typed
 * ones.
 */
#include "config/ModemSettings.h"

#include "app/CodePage.h"
#include "link/CommandCodes.h"
#include "link/ReplyPayload.h"
#include "link/SignText.h"

namespace {

// Offsets in '@'; the reply 'w' has the state byte before the texts.
constexpr int PinAt = 1;
constexpr int ApnNameAt = PinAt + ModemPinWidth;
constexpr int ServerAt = ApnNameAt + ModemApnNameWidth;
constexpr int ApnUserAt = ServerAt + ModemServerWidth;
constexpr int ApnPasswordAt = ApnUserAt + ModemApnUserWidth;
constexpr int ReplyShift = 1;
constexpr int ReplyStateAt = 1;
// 105 + 1 = 106; with the 10 version bytes the reply ends at 116.
constexpr int ReplyVersionAt = ApnPasswordAt + ModemApnPasswordWidth + ReplyShift;

std::optional<int> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // Spaces around are trimmed, but a leading '+' is refused; '-' passes and is left to the
    // callers' range checks.
    if (!ok || trimmed.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return value;
}

} // namespace

QByteArray EncodeModemSettings(const ModemSettings& s)
{
    return EncodeModemFields({CodePage::fromUnicode(s.Pin), CodePage::fromUnicode(s.ApnName),
                              CodePage::fromUnicode(s.ServerAddress), CodePage::fromUnicode(s.ApnUser),
                              CodePage::fromUnicode(s.ApnPassword)});
}

QByteArray EncodeModemFields(const ModemFieldBytes& f)
{
    // Zero filled, then byte 0 takes the write code.
    QByteArray bytes(ModemSettingsSize, '\0');
    bytes[0] = static_cast<char>(Cmd::WriteModemSettings);
    PutFixedBytes(bytes, PinAt, ModemPinWidth, f.Pin);
    PutFixedBytes(bytes, ApnNameAt, ModemApnNameWidth, f.ApnName);
    PutFixedBytes(bytes, ServerAt, ModemServerWidth, f.ServerAddress);
    PutFixedBytes(bytes, ApnUserAt, ModemApnUserWidth, f.ApnUser);
    PutFixedBytes(bytes, ApnPasswordAt, ModemApnPasswordWidth, f.ApnPassword);
    return bytes;
}

ModemReply DecodeModemReply(const ReplyPayload& reply)
{
    ModemReply r;
    r.State = reply[ReplyStateAt];
    // at + 1 skips the state byte: the PIN is read from 2, the APN name from 6.
    const auto field = [&](int at, int width) { return ReadTextField::Of(reply.mid(at + ReplyShift, width)); };
    r.Read = {field(PinAt, ModemPinWidth), field(ApnNameAt, ModemApnNameWidth), field(ServerAt, ModemServerWidth),
              field(ApnUserAt, ModemApnUserWidth), field(ApnPasswordAt, ModemApnPasswordWidth)};
    // The Read bytes are already cut at their first zero, so these are the plain texts.
    r.Settings = {FixedText(r.Read.Pin.Bytes), FixedText(r.Read.ApnName.Bytes), FixedText(r.Read.ServerAddress.Bytes),
                  FixedText(r.Read.ApnUser.Bytes), FixedText(r.Read.ApnPassword.Bytes)};
    r.Version = FixedText(reply, ReplyVersionAt, ModemVersionWidth);
    return r;
}

ServerAddressParts SplitServerAddress(const QString& address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    // Without a colon the IP is empty and the whole text is the port; only the first colon splits,
    // so "a:b:c" gives "a" and "b:c".
    if (colon < 0)
        return {QString(), address};
    return {address.left(colon), address.mid(colon + 1)};
}

std::optional<int> ModemPortNumber(const QString& text)
{
    const std::optional<int> port = wholeNumber(text);
    // " 80 " gives 80; "+80", "0" and "65536" give nullopt.
    if (!port || *port < 1 || *port > ModemPortMax)
        return std::nullopt;
    return port;
}

std::optional<ModemVersionNumber> ParseModemVersionText(const QString& text)
{
    // Tested before trimming, so a leading space also gives nullopt.
    if (!text.startsWith(QLatin1Char('V')))
        return std::nullopt;
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    if (point < 0)
        return ModemVersionNumber{};
    // For "V1.07" the point is at 2: major "1", minor "07" gives 7, and the number is 107.
    const std::optional<int> major = wholeNumber(trimmed.mid(1, point - 1));
    const std::optional<int> minor = wholeNumber(trimmed.mid(point + 1));
    // A part that is no number (or a sign) leaves the version unknown: no feature is offered on a guess.
    if (!major || !minor || *major < 0 || *minor < 0 || *major > 999 || *minor > 99)
        return ModemVersionNumber{};
    return ModemVersionNumber{*major, *minor, *major * 100 + *minor};
}

ModemEdits ShownModemEdits(const ModemFields<ReadTextField>& read)
{
    const ServerAddressParts server = SplitServerAddress(read.ServerAddress.Shown);
    return {read.Pin.Shown, read.ApnName.Shown, server.Ip, server.Port, read.ApnUser.Shown, read.ApnPassword.Shown};
}

ModemWrite ModemFieldsToWrite(const ModemFields<ReadTextField>& read, const ModemEdits& edits)
{
    ModemWrite out;
    // Keeps only the first edit found with a code, in the order Pin, APN name, IP, port, APN user,
    // APN password.
    const auto holdsCode = [&out](ModemEdit edit) {
        if (!out.HoldsCode)
            out.HoldsCode = edit;
    };
    const auto take = [&](const ReadTextField& field, const QString& edited, ModemEdit edit, QByteArray& to) {
        if (const std::optional<QByteArray> bytes = field.BytesToWrite(edited))
            to = *bytes;
        else
            holdsCode(edit);
    };
    take(read.Pin, edits.Pin, ModemEdit::Pin, out.Fields.Pin);
    take(read.ApnName, edits.ApnName, ModemEdit::ApnName, out.Fields.ApnName);
    // The address is one field in two edits: as read only while both show what they were given.
    const ServerAddressParts shown = SplitServerAddress(read.ServerAddress.Shown);
    // A null Bytes means nothing was read, so the address then counts as typed even if both edits
    // match.
    if (!read.ServerAddress.Bytes.isNull() && edits.Ip == shown.Ip && edits.Port == shown.Port) {
        out.Fields.ServerAddress = read.ServerAddress.Bytes;
    } else {
        const QString port = edits.Port.trimmed();
        out.PortRefused = !ModemPortNumber(port);
        if (SignText::holdsCode(edits.Ip))
            holdsCode(ModemEdit::Ip);
        if (SignText::holdsCode(port))
            holdsCode(ModemEdit::Port);
        out.Fields.ServerAddress = CodePage::fromUnicode(edits.Ip + QLatin1Char(':') + port);
    }
    take(read.ApnUser, edits.ApnUser, ModemEdit::ApnUser, out.Fields.ApnUser);
    take(read.ApnPassword, edits.ApnPassword, ModemEdit::ApnPassword, out.Fields.ApnPassword);
    // Clears every field, so nothing partial goes out; PortRefused and HoldsCode are both still
    // reported.
    if (out.PortRefused || out.HoldsCode)
        out.Fields = {};
    return out;
}
