// The payloads of the storing, Bluetooth, factory-identifier and modem
// windows, the geometry check and the modem version, without windows.
#include "config/BluetoothPayloads.h"
#include "config/ModemSettings.h"
#include "config/StoringParameterBlock.h"
#include "link/ReplyPayload.h"

#include <gtest/gtest.h>

namespace {

// Lets payloads be written as spaced hex such as "74 64 01", since fromHex skips characters that
// are not hex digits.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Builds the zero padding that fills fixed-width text fields.
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Every payload ends with the 16-bit little-endian height, offset and distance: C2 01 = 450, 2C 01
// = 300 and 28 00 = 40. For collector "H", the lowest class comes from DefAlsoHatar, so mph gives
// 10 / 1.609 ≈ 6.2 → 06 and 20 / 1.609 ≈ 12.4 → 0C, with a step of 10 km/h or 5 mph. Other or
// unknown collectors get period byte 00 and fixed classes 0A 0A or 05 05 whatever was chosen.
TEST(StoringParameterBlock, WriteRulesByCollectorAndUnit)
{
    struct Case
    {
        const char* what;
        const char* collector;
        int unit;
        int periodItem;
        int defAlsoHatar;
        const char* payload;
        int itemShown;
    };
    const Case cases[] = {
        {"DivoRedu, km/h, 30 minutes", "H", SpeedUnitKmh, 1, 10, "53 64 01 0A 0A C2 01 2C 01 28 00", 1},
        {"DivoRedu, mph: the lowest class 10 / 1.609 rounds to 6", "H", SpeedUnitMph, 2, 10,
         "53 64 02 06 05 C2 01 2C 01 28 00", 2},
        {"DivoRedu, mph: 20 / 1.609 gives 12", "H", SpeedUnitMph, 0, 20, "53 64 00 0C 05 C2 01 2C 01 28 00", 0},
        {"own collector, 60 minutes chosen: quarter hours from 10 km/h", "S", SpeedUnitKmh, 2, 30,
         "53 64 00 0A 0A C2 01 2C 01 28 00", 0},
        {"own collector, mph", "S", SpeedUnitMph, 1, 30, "53 64 00 05 05 C2 01 2C 01 28 00", 0},
        {"no collector known", "", SpeedUnitKmh, 1, 30, "53 64 00 0A 0A C2 01 2C 01 28 00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoringWriteChoice choice;
        choice.DataCollectorCode = QString::fromLatin1(c.collector);
        choice.Unit = c.unit;
        choice.PeriodItem = c.periodItem;
        choice.DefAlsoHatar = c.defAlsoHatar;
        choice.Height = 450;
        choice.Offset = 300;
        choice.Distance = 40;
        // toHex(' ').toUpper() puts the bytes in the same spaced uppercase form as the expected
        // strings.
        EXPECT_EQ(EncodeStoringBlock(StoringBlockToWrite(choice)).toHex(' ').toUpper(), QByteArray(c.payload));
        // itemShown is the period item the write keeps, and 0 when the write drops the chosen
        // item.
        EXPECT_EQ(StoringPeriodItemWritten(choice), c.itemShown);
        // The window offers a period exactly when the write keeps it.
        EXPECT_EQ(StoringPeriodOffered(choice.DataCollectorCode, c.periodItem), c.itemShown == c.periodItem);
    }
    // Items -1 and 3 lie outside the three items 0 to 2, so even collector "H" is not offered
    // them.
    for (int outside : {-1, 3})
        EXPECT_FALSE(StoringPeriodOffered(QStringLiteral("H"), outside));
}

TEST(StoringParameterBlock, ReplyFieldsAndPeriod)
{
    // After the reply letter 0x74 come CosDelta 0x64 = 100, the period, both classes, and three
    // 16-bit little-endian values. FF FF decodes to 65535, so Distance is read unsigned.
    const StoringParameterBlock b = DecodeStoringReply(ReplyPayload(hex("74 64 01 0A 0A C2 01 2C 01 FF FF")));
    EXPECT_EQ(b.CosDelta, 100);
    EXPECT_EQ(b.Period, 1);
    EXPECT_EQ(b.LowestClass, 10);
    EXPECT_EQ(b.ClassStep, 10);
    EXPECT_EQ(b.Height, 450);
    EXPECT_EQ(b.Offset, 300);
    EXPECT_EQ(b.Distance, 65535);
    // A short reply reads as zeros beyond its end.
    EXPECT_EQ(DecodeStoringReply(ReplyPayload(hex("74 64 02 0A"))).Height, 0);

    // Period bytes 0, 1 and 2 map to the same item, 3 also maps to item 2, and any other byte maps
    // to item 0.
    const std::pair<uint8_t, int> periods[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {7, 0}, {255, 0}};
    for (const auto& [byte, item] : periods)
        EXPECT_EQ(StoringPeriodItem(byte), item) << int(byte);
}

// Rounding is half to even, so 2.5 → 2 and 3.5 → 4. Only the given decimal separator and plain
// decimals are accepted. Negatives give 0, and a value that rounds above 65535 is TooLarge, as
// with 65535.5. 1e300 is TooLarge, but 1e999, which no double holds, is NotANumber.
TEST(StoringParameterBlock, GeometryRounding)
{
    using S = GeometryValue::Status;
    struct Case
    {
        const char* text;
        const char* separator;
        S status;
        int value;
    };
    const Case cases[] = {
        {"12.6", ".", S::Ok, 13},
        {"2.5", ".", S::Ok, 2},
        {"3.5", ".", S::Ok, 4},
        {"-0.4", ".", S::Ok, 0},
        {"-5", ".", S::Ok, 0},
        {"abc", ".", S::NotANumber, 0},
        {"", ".", S::NotANumber, 0},
        {"12,6", ",", S::Ok, 13},     // Hungarian decimal comma
        {"12.6", ",", S::NotANumber, 0},  // not the locale's separator
        {"1,234", ".", S::NotANumber, 0}, // no group separators
        {"1 234", ",", S::NotANumber, 0},
        {" 450 ", ".", S::Ok, 450},
        {"65535", ".", S::Ok, 65535},
        {"65535.4", ".", S::Ok, 65535},
        {"65536", ".", S::TooLarge, 0},  // refused, not sent modulo 65536
        {"65535.5", ".", S::TooLarge, 0},
        {"1e300", ".", S::TooLarge, 0},
        {"1e999", ".", S::NotANumber, 0},
        {"0x10", ".", S::NotANumber, 0},
        {"nan", ".", S::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + c.separator);
        // The separator is passed in, so the same text can be tried under a point or a comma
        // locale.
        const GeometryValue v = ParseGeometryText(QString::fromLatin1(c.text), QString::fromLatin1(c.separator));
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.value, c.value);
    }
    // "-5" is Ok with value 0 but has negative set, so a caller can tell a clamped negative from a
    // typed zero.
    EXPECT_TRUE(ParseGeometryText(QStringLiteral("-5"), QStringLiteral(".")).negative);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    // 10 / 1.609 ≈ 6.215 rounds to 6, the mph lowest class in the write payloads.
    EXPECT_EQ(RoundHalfEven(10 / 1.609), 6);
}

// Checks the 33-byte payload: 'C', then a 16-byte name field and a 16-byte password field. Each
// text is converted through CodePage, cut to 16 bytes and zero filled, so a 16-character name has
// no terminating zero. The literal "t\xE1" "bl" is split so that \xE1b is not read as one hex
// escape.
TEST(BluetoothPayloads, NameAndPasswordFields)
{
    const QString sixteen = QStringLiteral("ABCDEFGHIJKLMNOP");
    struct Case
    {
        const char* what;
        QString name;
        QString password;
        QByteArray nameField;
        QByteArray passwordField;
    };
    const Case cases[] = {
        {"16 characters: no terminating zero", sixteen, QStringLiteral("pw"), sixteen.toLatin1(),
         QByteArray("pw") + zeros(14)},
        {"5 characters and 11 zeros, empty password", QStringLiteral("SIGN1"), QString(), QByteArray("SIGN1") + zeros(11),
         zeros(16)},
        {"longer texts are cut, the code page is used", QStringLiteral("Győr-Sopron tábla 2"), QStringLiteral("ő"),
         QByteArray("Gy\xF5r-Sopron t\xE1" "bl"), QByteArray("\xF5") + zeros(15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray p = BluetoothPayload(c.name, c.password);
        ASSERT_EQ(p.size(), 33);
        EXPECT_EQ(p[0], 'C');
        EXPECT_EQ(p.mid(1, 16), c.nameField);
        EXPECT_EQ(p.mid(17, 16), c.passwordField);
    }
    // The factory identifier is 'G' and one 16-byte zero-filled field, so "FACT-0001" takes 9
    // bytes and 7 zeros.
    EXPECT_EQ(FactoryIdPayload(QString()), QByteArray("G") + zeros(16));
    EXPECT_EQ(FactoryIdPayload(QStringLiteral("FACT-0001")), QByteArray("GFACT-0001") + zeros(7));
}

// The write payload is '@', then PIN 4 bytes, APN name 30, server 50, user 10 and password 10,
// which makes 1 + 4 + 30 + 50 + 10 + 10 = 105. Each field starts where the previous one ends: 1,
// 5, 35, 85 and 95.
TEST(ModemSettings, WritePayload)
{
    ModemSettings s;
    s.Pin = QStringLiteral("1234");
    s.ApnName = QStringLiteral("internet");
    s.ServerAddress = QStringLiteral("10.0.0.1:5000");
    const QByteArray p = EncodeModemSettings(s);
    EXPECT_EQ(p, QByteArray("@1234internet") + zeros(22) + QByteArray("10.0.0.1:5000") + zeros(37) + zeros(20));
    EXPECT_EQ(p.size(), 105);

    // A 35-character APN is cut to its 30-byte field. The 12-character password is cut to 10 bytes
    // with no zero.
    s.ApnName = QString(35, QLatin1Char('a'));
    s.ApnUser = QStringLiteral("user");
    s.ApnPassword = QStringLiteral("0123456789AB");
    const QByteArray cut = EncodeModemSettings(s);
    EXPECT_EQ(cut.mid(5, 30), QByteArray(30, 'a'));
    EXPECT_EQ(cut.mid(85, 10), QByteArray("user") + zeros(6));
    EXPECT_EQ(cut.mid(95, 10), QByteArray("0123456789"));
}

TEST(ModemSettings, ReplyFieldsAndServerAddress)
{
    // The reply is 'w', a state byte, the same five fields without '@', and a 10-byte version
    // field, which makes 2 + 104 + 10 = 116.
    const QByteArray payload = QByteArray("w\x02") + "1234" + QByteArray("internet") + zeros(22) +
                               QByteArray("10.0.0.1:5000") + zeros(37) + QByteArray("user") + zeros(6) +
                               QByteArray("0123456789") + QByteArray("V1.07") + zeros(5);
    ASSERT_EQ(payload.size(), 116);
    const ModemReply r = DecodeModemReply(ReplyPayload(payload));
    EXPECT_EQ(r.State, 2);
    EXPECT_EQ(r.Settings.Pin, QStringLiteral("1234"));
    EXPECT_EQ(r.Settings.ApnName, QStringLiteral("internet"));
    EXPECT_EQ(r.Settings.ServerAddress, QStringLiteral("10.0.0.1:5000"));
    EXPECT_EQ(r.Settings.ApnUser, QStringLiteral("user"));
    EXPECT_EQ(r.Settings.ApnPassword, QStringLiteral("0123456789"));  // full width, no zero
    EXPECT_EQ(r.Version, QStringLiteral("V1.07"));
    // A reply cut short has empty texts.
    EXPECT_TRUE(DecodeModemReply(ReplyPayload(QByteArray("w\x01"))).Version.isEmpty());

    // The address splits at its first colon, so "host:1:2" gives port "1:2". Text without a colon
    // is all port with an empty IP.
    const std::tuple<const char*, const char*, const char*> addresses[] = {
        {"10.0.0.1:5000", "10.0.0.1", "5000"}, {"5000", "", "5000"}, {"host:1:2", "host", "1:2"}, {"", "", ""}};
    for (const auto& [address, ip, port] : addresses) {
        const ServerAddressParts parts = SplitServerAddress(QString::fromLatin1(address));
        EXPECT_EQ(parts.Ip, QString::fromLatin1(ip)) << address;
        EXPECT_EQ(parts.Port, QString::fromLatin1(port)) << address;
    }
}

// Of keeps the bytes up to the first zero and shows each control byte as [0xNN] in uppercase hex.
// BytesToWrite returns the read bytes when the edit still equals Shown and the typed text through
// CodePage otherwise. It returns nullopt when typed text holds a complete code in either letter
// case. A field with nothing read treats any text as typed.
TEST(ReadTextField, WhatGoesBackIsAsReadOrAsTypedButNeverACode)
{
    struct Case
    {
        const char* what;
        QByteArray read;  // null: nothing read
        QString shown;
        QString edited;
        std::optional<QByteArray> sent;
    };
    const QByteArray pin("12\r4");
    const QByteArray won("Gy\xF5r\0Z", 6);  // cp1250, and a byte behind the zero
    const Case cases[] = {
        {"left as shown: the bytes as read", pin, QStringLiteral("12[0x0D]4"), QStringLiteral("12[0x0D]4"), pin},
        {"typed over", pin, QStringLiteral("12[0x0D]4"), QStringLiteral("5678"), QByteArray("5678")},
        {"typed over, a code still there", pin, QStringLiteral("12[0x0D]4"), QStringLiteral("12[0x0D]"),
         std::nullopt},
        {"a code in small letters", pin, QStringLiteral("12[0x0D]4"), QStringLiteral("1[0x0d]"), std::nullopt},
        {"half a code is typed text", pin, QStringLiteral("12[0x0D]4"), QStringLiteral("1[0x"), QByteArray("1[0x")},
        {"left as shown: the text up to its zero, not what lies behind it", won, QStringLiteral("Győr"),
         QStringLiteral("Győr"), QByteArray("Gy\xF5r")},
        {"a control character before the zero stays, junk behind it does not", QByteArray("Rt 9\r\0zz", 8),
         QStringLiteral("Rt 9[0x0D]"), QStringLiteral("Rt 9[0x0D]"), QByteArray("Rt 9\r")},
        {"an empty text read: empty, not nothing read", QByteArray("\0junk", 5), QString(), QString(),
         QByteArray("")},
        {"a letter of the code page typed", won, QStringLiteral("Győr"), QStringLiteral("Győr 2"),
         QByteArray("Gy\xF5r 2")},
        {"nothing read: what is typed", QByteArray(), QString(), QString(), QByteArray("")},
        {"nothing read: a code typed", QByteArray(), QString(), QStringLiteral("[0x41]"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QByteArray() is null while QByteArray("\0junk", 5) is not, so the null check separates
        // nothing read from an empty text read.
        const ReadTextField field = c.read.isNull() ? ReadTextField{} : ReadTextField::Of(c.read);
        EXPECT_EQ(field.Shown, c.shown);
        EXPECT_EQ(field.BytesToWrite(c.edited), c.sent);
    }
}

TEST(ModemSettings, EachFieldGoesBackAsReadUnlessTypedOver)
{
    // PIN "12\r4", APN "inter\rnet", server "10.0.0.1\a:5000", user "us\x1B", password "p\x7Fw" and a byte behind its zero.
    const QByteArray read = QByteArray("12\r4") + QByteArray("inter\rnet").leftJustified(30, '\0') +
                            QByteArray("10.0.0.1\a:5000").leftJustified(50, '\0') +
                            QByteArray("us\x1B").leftJustified(10, '\0') +
                            QByteArray("p\x7Fw\0Z", 5).leftJustified(10, '\0');
    // Each text goes back zero filled: the byte behind the password's zero does not.
    QByteArray asRead = read;
    // Within read, which has no leading '@', the password starts at 94. Its zero sits at 97, so
    // index 98 is the 'Z' that must not go back.
    asRead[98] = '\0';
    const ModemReply reply = DecodeModemReply(ReplyPayload(QByteArray("w\x01") + read + QByteArray("V1.07")));
    const ModemEdits shown = ShownModemEdits(reply.Read);
    EXPECT_EQ(shown.Pin, QStringLiteral("12[0x0D]4"));
    EXPECT_EQ(shown.ApnName, QStringLiteral("inter[0x0D]net"));
    EXPECT_EQ(shown.Ip, QStringLiteral("10.0.0.1[0x07]"));
    EXPECT_EQ(shown.Port, QStringLiteral("5000"));
    EXPECT_EQ(shown.ApnUser, QStringLiteral("us[0x1B]"));
    EXPECT_EQ(shown.ApnPassword, QStringLiteral("p[0x7F]w"));

    struct Case
    {
        const char* what;
        // Points at the one ModemEdits member the case types over; nullptr leaves every edit as
        // shown.
        QString ModemEdits::*edit;
        QString typed;
        // The field ModemFieldsToWrite reports in HoldsCode; the encoded bytes are then not
        // checked.
        std::optional<ModemEdit> refused;
        int at, width;  // what changes in '@'
        QByteArray bytes;
    };
    const Case cases[] = {
        {"nothing typed", nullptr, QString(), std::nullopt, 0, 0, QByteArray()},
        {"the user only", &ModemEdits::ApnUser, QStringLiteral("apnuser"), std::nullopt, 85, 10,
         QByteArray("apnuser").leftJustified(10, '\0')},
        {"the PIN typed over", &ModemEdits::Pin, QStringLiteral("9731"), std::nullopt, 1, 4, QByteArray("9731")},
        {"the port typed: the address from both edits, the IP's code in it", &ModemEdits::Port,
         QStringLiteral(" 5001 "), ModemEdit::Ip, 0, 0, QByteArray()},
        {"the IP typed without its code", &ModemEdits::Ip, QStringLiteral("10.0.0.2"), std::nullopt, 35, 50,
         QByteArray("10.0.0.2:5000").leftJustified(50, '\0')},
        {"the APN typed over with its code", &ModemEdits::ApnName, QStringLiteral("inter[0x0D]net2"),
         ModemEdit::ApnName, 0, 0, QByteArray()},
        {"the password typed over with its code", &ModemEdits::ApnPassword, QStringLiteral("[0x7F]"),
         ModemEdit::ApnPassword, 0, 0, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModemEdits edits = shown;
        if (c.edit)
            edits.*c.edit = c.typed;
        // Each edit is compared with what ShownModemEdits made from the same Read, so only
        // typed-over fields change. Typing the port rebuilds the address from both edits, and the
        // IP's [0x07] then refuses the IP too.
        const ModemWrite write = ModemFieldsToWrite(reply.Read, edits);
        EXPECT_EQ(write.HoldsCode, c.refused);
        if (c.refused)
            continue;
        QByteArray expected = QByteArray("@") + asRead;
        // With width 0 and no bytes the replace changes nothing, which gives the payload exactly
        // as read.
        expected.replace(c.at, c.width, c.bytes);
        EXPECT_EQ(EncodeModemFields(write.Fields), expected);
    }
    // Nothing read: the edits as typed.
    EXPECT_EQ(EncodeModemFields(ModemFieldsToWrite({}, {QStringLiteral("1234"), QStringLiteral("internet"),
                                                        QStringLiteral("10.0.0.1"), QStringLiteral("5000"), {}, {}})
                                    .Fields),
              QByteArray("@1234internet") + zeros(22) + QByteArray("10.0.0.1:5000") + zeros(37) + zeros(20));
}

// A server left as read goes back byte for byte even though its port "50\r0" is no number. Once
// the IP or port is typed, the port as shown must pass ModemPortNumber, or PortRefused is set.
TEST(ModemSettings, AnAddressLeftAsReadIsNotCheckedATypedPortIs)
{
    // The server "10.0.0.1:50", a carriage return, "0"; the user "u", a zero, "junk".
    const QByteArray read = QByteArray("1234") + QByteArray("internet").leftJustified(30, '\0') +
                            QByteArray("10.0.0.1:50\r0").leftJustified(50, '\0') +
                            QByteArray("u\0junk", 6).leftJustified(10, '\0') + zeros(10);
    const ModemReply reply = DecodeModemReply(ReplyPayload(QByteArray("w\x01") + read));
    const ModemEdits shown = ShownModemEdits(reply.Read);
    // The carriage return shows as a code inside the port, and the user stops at its zero.
    ASSERT_EQ(shown.Port, QStringLiteral("50[0x0D]0"));
    ASSERT_EQ(shown.ApnUser, QStringLiteral("u"));

    struct Case
    {
        const char* what;
        QString ModemEdits::*edit;
        QString typed;
        bool refused;
        QByteArray server;  // what goes out at 35 when not refused
    };
    const Case cases[] = {
        {"nothing typed: as read", nullptr, QString(), false, QByteArray("10.0.0.1:50\r0")},
        {"the IP typed: the port as it shows is no port", &ModemEdits::Ip, QStringLiteral("10.0.0.2"), true, {}},
        {"the port typed: 0", &ModemEdits::Port, QStringLiteral("0"), true, {}},
        {"the port typed: 65536", &ModemEdits::Port, QStringLiteral("65536"), true, {}},
        {"the port typed: empty", &ModemEdits::Port, QString(), true, {}},
        {"the port typed: 500", &ModemEdits::Port, QStringLiteral("500"), false, QByteArray("10.0.0.1:500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModemEdits edits = shown;
        if (c.edit)
            edits.*c.edit = c.typed;
        const ModemWrite write = ModemFieldsToWrite(reply.Read, edits);
        EXPECT_EQ(write.PortRefused, c.refused);
        if (c.refused)
            continue;
        EXPECT_FALSE(write.HoldsCode);
        // The user's text goes back as "u" padded with zero bytes, not with what followed its zero.
        EXPECT_EQ(EncodeModemFields(write.Fields),
                  QByteArray("@1234") + QByteArray("internet").leftJustified(30, '\0') +
                      c.server.leftJustified(50, '\0') + QByteArray("u").leftJustified(10, '\0') + zeros(10));
    }
}

TEST(ModemSettings, PortNumbers)
{
    // Only plain decimals from 1 to 65535 are ports. Zero, 65536, any sign including "+80",
    // letters and an empty text give nullopt.
    const std::pair<const char*, int> cases[] = {{"0", -1}, {"1", 1}, {"5000", 5000}, {"65535", 65535},
                                                 {"65536", -1}, {"-1", -1}, {"abc", -1}, {"", -1}, {"+80", -1}};
    for (const auto& [text, port] : cases)
        EXPECT_EQ(ModemPortNumber(QString::fromLatin1(text)).value_or(-1), port) << text;
}

// A text not starting with 'V', including one with a leading space, gives nullopt. After 'V', a
// malformed version gives zeros. Otherwise Number is Major × 100 + Minor, so "V1.07" and "V1.7"
// both give 107 and "V2.3" gives 203. Trailing spaces are allowed.
TEST(ModemSettings, VersionTable)
{
    struct Case
    {
        const char* text;
        bool changes;
        int major, minor, number;
    };
    const Case cases[] = {
        {"V1.07", true, 1, 7, 107},   {"V1.7", true, 1, 7, 107},   {"V1.10", true, 1, 10, 110},
        {"V2.3", true, 2, 3, 203},    {"V1.06", true, 1, 6, 106},  {"V1.07  ", true, 1, 7, 107},
        {"V107", true, 0, 0, 0},      {"V", true, 0, 0, 0},        {"Vx.07", true, 0, 0, 0},
        {"V.07", true, 0, 0, 0},      {"V1.0a", true, 0, 0, 0},    {"V-1.07", true, 0, 0, 0},
        {"1.07", false, 0, 0, 0},     {"", false, 0, 0, 0},        {" V1.07", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseModemVersionText(QString::fromLatin1(c.text));
        // ASSERT keeps v from being dereferenced when its presence differs from the expectation.
        ASSERT_EQ(v.has_value(), c.changes);
        if (!v)
            continue;
        EXPECT_EQ(v->Major, c.major);
        EXPECT_EQ(v->Minor, c.minor);
        EXPECT_EQ(v->Number, c.number);
    }
}

} // namespace
