// The sign's identification: version gates, the plain decoder of reply 'n' and
// the firmware configuration block, the identification text, and the window.
// The sign's identification: version gates, reply 'n', the firmware
// configuration block and the identification text.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "link/ControllerFrame.h"
#include "link/Identification.h"
#include "link/IdentificationDecoder.h"
#include "link/ReplyPayload.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorWindows.h"
#include "support/MainWindowFixture.h"

#include <functional>

namespace {

// Pins the version number and the four feature gates on each side of the boundaries the rows
// probe. The number joins major and minor as decimal digits: 5 and 137 give 5137, 5 and 33 give
// 533, 2 and 8 give 28. A two-digit minor therefore makes a smaller number than a three-digit one
// of the same major.
TEST(VersionGates, NumberAndEveryGate)
{
    struct Case
    {
        int major, minor, number;
        // The expected result of each gate for the row's version, in the order the loop checks
        // them.
        bool extended, flash, digitAndType, timezone;
    };
    // Rows come in pairs around a boundary. Extended firmware starts at 1.111 and 2.108 and holds
    // for 3.255, but not for 5.33 or 6.0. Flash timing holds at 2133, not at 2132, and again at
    // 5132. The digit-and-type gate opens at 5133 and the timezone block at 5135. 0.0 passes no
    // gate.
    const Case cases[] = {
        {5, 137, 5137, true, true, true, true},   {5, 33, 533, false, false, false, false},
        {1, 111, 1111, true, false, false, false}, {1, 110, 1110, false, false, false, false},
        {2, 108, 2108, true, false, false, false}, {2, 107, 2107, false, false, false, false},
        {2, 8, 28, false, false, false, false},     {6, 0, 60, false, false, false, false},
        {2, 133, 2133, true, true, false, false},  {2, 132, 2132, true, false, false, false},
        {5, 132, 5132, true, true, false, false},  {5, 133, 5133, true, true, true, false},
        {5, 134, 5134, true, true, true, false},   {5, 135, 5135, true, true, true, true},
        {3, 255, 3255, true, true, false, false},  {0, 0, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << '.' << c.minor);
        // The number-based gates are fed this computed value, so a wrong join would also show up
        // in them.
        const int number = VersionGates::combinedNumber(c.major, c.minor);
        EXPECT_EQ(number, c.number);
        // isExtendedFirmware takes the major and minor as well as the number; 5.33 and 6.0 are
        // refused although other rows with lower majors pass.
        EXPECT_EQ(VersionGates::isExtendedFirmware(c.major, c.minor, number), c.extended);
        EXPECT_EQ(VersionGates::hasFlashTiming(number), c.flash);
        EXPECT_EQ(VersionGates::hasDigitAndFirmwareType(number), c.digitAndType);
        EXPECT_EQ(VersionGates::hasTimezoneBlock(number), c.timezone);
    }
}

// Mode 16 depends on the radar kind and the number, and mode 17 only on the mode-16 result and the
// number. Other radars gain mode 16 at 1107 and radar 3 at 5130. Both gain mode 17 by 5137, but
// not at 1107 or 5130. A radar without extra modes is offered neither.
TEST(VersionGates, ExtraModesAndTheObsoleteProgram)
{
    struct ModeCase
    {
        VersionGates::ModeRadar radar;
        int number;
        bool mode16;
        bool mode17;
    };
    using R = VersionGates::ModeRadar;
    const ModeCase modes[] = {
        {R::Other, 1107, true, false}, {R::Other, 1106, false, false},  {R::Other, 5137, true, true},
        {R::Radar3, 5130, true, false}, {R::Radar3, 5129, false, false}, {R::Radar3, 5137, true, true},
        {R::WithoutExtraModes, 5137, false, false},
    };
    for (const ModeCase& c : modes) {
        SCOPED_TRACE(testing::Message() << int(c.radar) << ' ' << c.number);
        // The computed mode-16 result is passed on, so in these rows mode 17 is never offered
        // where mode 16 is refused.
        const bool mode16 = VersionGates::offersMode16(c.radar, c.number);
        EXPECT_EQ(mode16, c.mode16);
        EXPECT_EQ(VersionGates::offersMode17(mode16, c.number), c.mode17);
    }
    // isObsoleteProgram weighs a major against a version text. With "6", majors 6 and 7 count as
    // obsolete and 5 does not. With a text that is not a number ("x"), even major 200 counts as
    // current.
    EXPECT_TRUE(VersionGates::isObsoleteProgram(6, QStringLiteral("6")));
    EXPECT_TRUE(VersionGates::isObsoleteProgram(7, QStringLiteral("6")));
    EXPECT_FALSE(VersionGates::isObsoleteProgram(5, QStringLiteral("6")));
    EXPECT_FALSE(VersionGates::isObsoleteProgram(200, QStringLiteral("x")));
}

// A code that no table knows is named by the base text, then the code in decimal in parentheses,
// then in two-digit upper-case hex in brackets; 0xFA gives "(250) [0xFA]".
TEST(Identification, FallbackTextNamesTheCodeInDecimalAndHex)
{
    EXPECT_EQ(FallbackText(QStringLiteral("Unknown"), 7), QStringLiteral("Unknown (7) [0x07]"));
    EXPECT_EQ(FallbackText(QStringLiteral("ab"), 0xFA), QStringLiteral("ab (250) [0xFA]"));
}

// Builds reply 'n' as the decoder reads it. Byte 0 is the reply code and bytes 1 to 16 the factory
// identifier. Bytes 17 to 23 hold major, minor, radar, DST, radar input, digits and firmware type,
// 24 bytes in all. Tests index it by these places, as reply[19] for the radar and reply[22] for
// the digits.
QByteArray identReply(int major, int minor, uint8_t radar, uint8_t dst = 1, uint8_t input = 1, uint8_t digits = '5',
                      uint8_t fwType = 'R', QByteArray factoryId = "EMU-0001")
{
    QByteArray payload(1, 'n');
    // With truncation on, leftJustified makes the identifier exactly 16 bytes. A short one is
    // padded with NULs, which end it when decoded; a longer one loses everything past byte 16.
    payload += factoryId.leftJustified(16, '\0', true);
    // Each value is cast to one byte, so 'P' and codes such as 0x07 go in as they are.
    for (int b : {major, minor, int(radar), int(dst), int(input), int(digits), int(fwType)})
        payload.append(static_cast<char>(b));
    return payload;
}

using M = MainFormTexts;
using Text = std::function<QString()>;
// Returns the expected text as a call rather than a value, so the table can be built up front
// while each text is read from the form's texts only when its case is checked.
Text member(QString MainFormTexts::*text)
{
    return [text] { return MainForm->Texts().*text; };
}
// Builds the expected FallbackText form: a base text followed by its " (decimal) [0xHH]" suffix,
// as the decoder shows an unknown code.
Text fallback(QString MainFormTexts::*base, const char* suffix)
{
    return [base, suffix] { return MainForm->Texts().*base + QString::fromLatin1(suffix); };
}
// Wraps a fixed text, here the collector label "-" shown when there is no collector.
Text literal(const char* text)
{
    return [text] { return QString::fromUtf8(text); };
}

// Runs a whole main window on the fixture's port. The receive tick takes the port's queued reads,
// and the tests read its writes back, so they see what the form decodes, sends and logs.
class IdentificationTest : public MainWindowFixture
{
protected:
    // Hands a reply to the receive tick, as the port brings it in answer to
    // its request, and lets the boxes it queued come up.
    void receive(const QByteArray& payload)
    {
        // Arms the payload's own reply code as the one awaited, so the tick accepts the frame as
        // the answer.
        ArmReply(static_cast<uint8_t>(payload[0]));
        // The payload is framed here and the tick must unframe it, so framing is exercised along
        // with decoding.
        port.queueRead(frameOf(payload));
        // One tick handles the reply and sends whatever request comes next, which sent() then
        // shows, as 'A' after a fixed identification.
        MainForm->RxTimerTimer();
        showPrompts();
    }
    // Returns the payload of each frame written so far, oldest first and with the framing
    // stripped, so tests compare request codes such as "A" directly.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> payloads;
        for (const QByteArray& frame : port.writes())
            payloads.append(payloadOf(frame));
        return payloads;
    }
};

// The same form decodes every row in turn, so each row's expectations hold only if a decode
// replaces what the row before left.
TEST_F(IdentificationTest, SystemInfoDecodesEveryField)
{
    struct Case
    {
        const char* what;
        QByteArray reply;
        // Expected texts per field, read from the form when checked.
        Text radar, dst, input, digits, fwType, collector, label;
        // The collector code the sign state must hold. It is "S" or "H" when the radar implies a
        // collector, 0xFF when it implies none, and empty when the radar is parameterised and the
        // collector waits for the configuration block.
        const char* collectorCode;
        // One bit per field the sign sent as 'P', 0x3F when all six did; a parameterised radar
        // sets both the radar and the collector bit.
        int mask;
    };
    // In "unknown codes", radar 9, DST 7 and input 3 take the plain unknown texts, while digit
    // 0x07 and type 'X' get the fallback with their code. In "below 5133", version 5.33 skips the
    // digit and type bytes, so their 'P' sets no bit and the mask is just the radar's P_RT | P_DC.
    const Case cases[] = {
        {"fixed fields", identReply(5, 137, 1, 1, 1, '5', 'R'), member(&M::Radar1), member(&M::Idoszam1),
         member(&M::Radarbemseb1), member(&M::ConfigDigit5), member(&M::ConfigFWTypeR),
         member(&M::ConfigAdatgyujtS), member(&M::AgyKVD), "S", 0},
        {"radar 3 keeps the DivoRedu", identReply(5, 137, 3, 0, 2, '1', 'L'), member(&M::Radar3),
         member(&M::Idoszam0), member(&M::Radarbemseb2), member(&M::ConfigDigit1),
         member(&M::ConfigFWTypeT), member(&M::ConfigAdatgyujtH), member(&M::AgyDivoRedu), "H",
         0},
        {"radar 5 has no collector", identReply(5, 137, 5, 5, 0, '2', 'R'), member(&M::Radar5),
         member(&M::Idoszam5), member(&M::Radarbemseb0), member(&M::ConfigDigit2),
         member(&M::ConfigFWTypeR), member(&M::ConfigAdatgyujt0), literal("-"), "\xFF", 0},
        {"unknown codes", identReply(5, 137, 9, 7, 3, 0x07, 'X'), member(&M::Radar0),
         member(&M::IdoszamI), member(&M::Radarbemseb0), fallback(&M::ConfigDigit0, " (7) [0x07]"),
         fallback(&M::ConfigFWType0, " (88) [0x58]"), member(&M::ConfigAdatgyujt0), literal("-"), "\xFF",
         0},
        {"every field parameterised", identReply(5, 137, 'P', 'P', 'P', 'P', 'P'), member(&M::RadarP),
         member(&M::IdoszamP), member(&M::RadarbemsebP), member(&M::ConfigDigitP),
         member(&M::ConfigFWTypeP), member(&M::ConfigAdatgyujt0), literal("-"), "", 0x3F},
        {"below 5133 the digits and the type are not read", identReply(5, 33, 'P', 1, 1, 'P', 'P'),
         member(&M::RadarP), member(&M::Idoszam1), member(&M::Radarbemseb1),
         member(&M::ConfigDigit0), member(&M::ConfigFWType0), member(&M::ConfigAdatgyujt0),
         literal("-"), "", P_RT | P_DC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DecodeSystemInfo gets the whole payload wrapped as ReplyPayload, with byte 0 still the
        // reply code.
        MainForm->Connector().DecodeSystemInfo(ReplyPayload(c.reply));
        EXPECT_EQ(MainForm->Sign().RadarTypeText, c.radar());
        EXPECT_EQ(MainForm->Sign().DstText, c.dst());
        EXPECT_EQ(MainForm->Sign().RadarInputText, c.input());
        EXPECT_EQ(MainForm->Sign().DigitConfigText, c.digits());
        EXPECT_EQ(MainForm->Sign().FwTypeText, c.fwType());
        EXPECT_EQ(MainForm->Sign().DataCollectorText, c.collector());
        EXPECT_EQ(MainForm->LabelAdatgyujt->text(), c.label());
        EXPECT_EQ(MainForm->Sign().DataCollectorCode, QString::fromLatin1(c.collectorCode));
        EXPECT_EQ(MainForm->Sign().ParameterisedMask, c.mask);
        // RadarTypeCode keeps the raw radar byte as one character, whichever table text it leads
        // to.
        EXPECT_EQ(MainForm->Sign().RadarTypeCode, QString(QChar(uint8_t(c.reply[19]))));
        // Digits are read only from 5133 on. Below that, DigitCode must stay empty even though the
        // reply carries a byte at 22.
        const bool digitsRead = MainForm->Sign().SignVersionNumber >= 5133;
        EXPECT_EQ(MainForm->Sign().DigitCode, digitsRead ? QString(QChar(uint8_t(c.reply[22]))) : QString());
    }
}

// The factory identifier ends at its first NUL and is read as single-byte code-page text, 16 bytes
// at most. The memory-map menu follows the version: shown at 5137 and 2108, hidden at 2107.
TEST_F(IdentificationTest, FactoryIdentifierVersionAndMenus)
{
    struct Case
    {
        QByteArray id;
        const char* expected;
        int major, minor, number;
        bool memoryMapShown;
    };
    // The accented identifier is 17 bytes, and identReply cuts it to 16, so the last letter never
    // reaches the decoder.
    const Case cases[] = {
        {QByteArray("AB-17\0X", 7), "AB-17", 5, 137, 5137, true},
        {"\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFA", "árvíztűrő tükörf", 2, 108, 2108, true},
        {"", "", 2, 107, 2107, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The menu is made visible before each decode, so a hidden menu afterwards can only come
        // from that decode.
        MainForm->MenuMemoriaTerkep->setVisible(true);
        MainForm->Connector().DecodeSystemInfo(ReplyPayload(identReply(c.major, c.minor, 1, 1, 1, '5', 'R', c.id)));
        EXPECT_EQ(MainForm->Sign().FactoryId, QString::fromUtf8(c.expected));
        EXPECT_EQ(MainForm->Sign().SignVersionMajor, c.major);
        EXPECT_EQ(MainForm->Sign().SignVersionMinor, c.minor);
        EXPECT_EQ(MainForm->Sign().SignVersionNumber, c.number);
        EXPECT_EQ(MainForm->MenuMemoriaTerkep->isVisible(), c.memoryMapShown);
    }
}

// Two identifications in a row on one form. The second, from an older sign, must not inherit the
// collector, digit code or firmware type that the first sign's configuration block filled in.
TEST_F(IdentificationTest, NothingOfTheSignBeforeSurvivesTheNextIdentification)
{
    // A parameterised sign with its DivoRedu collector and a two-digit display ...
    receive(identReply(5, 137, 'P', 1, 1, 'P', 'R'));
    // The block at 0x200 holds the six configuration letters; "Hh-E1R" gives collector H and digit
    // 1, so the later clearing is checked against values that were really set.
    receive(memoryBlockOf(0x200, "Hh-E1R"));
    ASSERT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
    ASSERT_EQ(MainForm->Sign().DigitCode, QStringLiteral("1"));
    // ... then an older one whose reply carries neither.
    receive(identReply(5, 33, 'P', 1, 1));
    // The 5.33 reply leaves digits and type at identReply's defaults, and below 5133 neither byte
    // is read, so these codes can only be empty because the new decode reset them.
    EXPECT_EQ(MainForm->Sign().DigitCode, QString());
    EXPECT_EQ(MainForm->Sign().DigitConfigText, MainForm->Texts().ConfigDigit0);
    EXPECT_EQ(MainForm->Sign().FwTypeCode, QString());
    EXPECT_EQ(MainForm->Sign().DataCollectorCode, QString());
    EXPECT_EQ(MainForm->Sign().DataCollectorText, MainForm->Texts().ConfigAdatgyujt0);
    EXPECT_EQ(MainForm->LabelAdatgyujt->text(), QStringLiteral("-"));
    // Only the bits of the second sign's parameterised radar remain; the first sign's digit bit is
    // gone.
    EXPECT_EQ(MainForm->Sign().ParameterisedMask, P_RT | P_DC);
}

// Runs the form's block decoder over six letters: collector, radar, radar input, DST, digits and
// firmware type, as the rows show. A letter is decoded only when its field's bit is in the mask,
// and the radar and collector only when both their bits are.
TEST_F(IdentificationTest, ConfigurationBlockDecodesTheParameterisedFields)
{
    struct Case
    {
        const char* what;
        int mask;
        int number;
        const char* bytes;
        Text radar, collector, dst, input, digits, fwType;
        const char* digitCode;
    };
    const int both = P_RT | P_DC;
    const Case cases[] = {
        {"own collector and radar h", both, 5137, "Sh", member(&M::Radar2), member(&M::ConfigAdatgyujtS),
         member(&M::IdoszamP), member(&M::RadarbemsebP), member(&M::ConfigDigitP),
         member(&M::ConfigFWTypeP), "-"},
        {"DivoRedu and radar h", both, 5137, "Hh", member(&M::Radar3), member(&M::ConfigAdatgyujtH),
         member(&M::IdoszamP), member(&M::RadarbemsebP), member(&M::ConfigDigitP),
         member(&M::ConfigFWTypeP), "-"},
        {"no collector: radar h has no text", both, 5137, "Xh", member(&M::Radar0),
         member(&M::ConfigAdatgyujt0), member(&M::IdoszamP), member(&M::RadarbemsebP),
         member(&M::ConfigDigitP), member(&M::ConfigFWTypeP), "-"},
        {"radar a", both, 5137, "Sa", member(&M::Radar1), member(&M::ConfigAdatgyujtS),
         member(&M::IdoszamP), member(&M::RadarbemsebP), member(&M::ConfigDigitP),
         member(&M::ConfigFWTypeP), "-"},
        {"radar b", both, 5137, "Sb", member(&M::Radar4), member(&M::ConfigAdatgyujtS),
         member(&M::IdoszamP), member(&M::RadarbemsebP), member(&M::ConfigDigitP),
         member(&M::ConfigFWTypeP), "-"},
        {"unknown radar", both, 5137, "Sz", fallback(&M::Radar0, " (122) [0x7A]"),
         member(&M::ConfigAdatgyujtS), member(&M::IdoszamP), member(&M::RadarbemsebP),
         member(&M::ConfigDigitP), member(&M::ConfigFWTypeP), "-"},
        {"radar flag without collector flag: neither decoded", P_RT, 5137, "Hh", member(&M::RadarP),
         member(&M::ConfigAdatgyujt0), member(&M::IdoszamP), member(&M::RadarbemsebP),
         member(&M::ConfigDigitP), member(&M::ConfigFWTypeP), "-"},
        {"the other fields", P_RU | P_TZ | P_DG | P_FT, 5137, "--KU2L", member(&M::RadarP),
         member(&M::ConfigAdatgyujt0), member(&M::Idoszam2), member(&M::Radarbemseb1),
         member(&M::ConfigDigit2), member(&M::ConfigFWTypeT), "2"},
        {"Eastern Europe, mph, release, 1", P_RU | P_TZ | P_DG | P_FT, 5137, "--MN1R", member(&M::RadarP),
         member(&M::ConfigAdatgyujt0), member(&M::Idoszam4), member(&M::Radarbemseb2),
         member(&M::ConfigDigit1), member(&M::ConfigFWTypeR), "1"},
        {"unknown letters", P_RU | P_TZ | P_DG | P_FT, 5137, "--?Q7Z", member(&M::RadarP),
         member(&M::ConfigAdatgyujt0), fallback(&M::IdoszamI, " (81) [0x51]"),
         fallback(&M::Radarbemseb0, " (63) [0x3F]"), fallback(&M::ConfigDigit0, " (55) [0x37]"),
         fallback(&M::ConfigFWType0, " (90) [0x5A]"), "7"},
        {"digit code taken even without its flag", P_TZ, 5137, "---W5L", member(&M::RadarP),
         member(&M::ConfigAdatgyujt0), member(&M::Idoszam3), member(&M::RadarbemsebP),
         member(&M::ConfigDigitP), member(&M::ConfigFWTypeP), "5"},
        {"below 5133 the last two letters are not read", P_TZ | P_DG | P_FT, 5132, "---X5L", member(&M::RadarP),
         member(&M::ConfigAdatgyujt0), member(&M::Idoszam5), member(&M::RadarbemsebP),
         member(&M::ConfigDigitP), member(&M::ConfigFWTypeP), "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a fully parameterised sign, then its mask and number are set, so it
        // sees only its own flags and no earlier row's results.
        MainForm->Connector().DecodeSystemInfo(ReplyPayload(identReply(5, 137, 'P', 'P', 'P', 'P', 'P')));
        MainForm->Sign().ParameterisedMask = c.mask;
        MainForm->Sign().SignVersionNumber = c.number;
        // DecodeConfigBlock gets a bare pointer with no length, so the letters are padded with '-'
        // to six bytes; a row naming fewer letters sees '-' for the rest.
        const QByteArray bytes = QByteArray(c.bytes).leftJustified(6, '-');
        MainForm->Connector().DecodeConfigBlock(reinterpret_cast<const uint8_t*>(bytes.constData()));
        EXPECT_EQ(MainForm->Sign().RadarTypeText, c.radar());
        EXPECT_EQ(MainForm->Sign().DataCollectorText, c.collector());
        EXPECT_EQ(MainForm->Sign().DstText, c.dst());
        EXPECT_EQ(MainForm->Sign().RadarInputText, c.input());
        EXPECT_EQ(MainForm->Sign().DigitConfigText, c.digits());
        EXPECT_EQ(MainForm->Sign().FwTypeText, c.fwType());
        // From 5133 on, DigitCode takes letter 4 even when the digit field is not flagged, as in
        // "digit code taken even without its flag". At 5132 it keeps the reply's 'P'.
        EXPECT_EQ(MainForm->Sign().DigitCode, QString::fromLatin1(c.digitCode));
    }
    // The log collects across the loop, so the radar-flag-alone row must have written this line.
    // It names each flag's mask bit (2 for the radar, 0 for the clear collector flag) with its
    // letter.
    EXPECT_TRUE(log().contains(QStringLiteral("Inconsistent fw config parameters: P_RT: 2 (h) P_DC: 0 (H)\r\n")));
}

// The identification text has one "label: value" line per field, in a fixed order. With its
// argument true, it marks each parameterised field with " (P)". Here the radar and DST are
// parameterised, and the collector is marked because it follows the radar.
TEST_F(IdentificationTest, TextHasOneLinePerFieldAndMarksTheParameterisedOnes)
{
    MainForm->Connector().DecodeSystemInfo(ReplyPayload(identReply(5, 137, 'P', 'P', 1, '5', 'R', "SIGN-7")));
    MainForm->Connector().DecodeConfigBlock(reinterpret_cast<const uint8_t*>("Hh-N5R"));
    const TMainForm& f = *MainForm;
    // Radar input 1, digits '5' and type 'R' were fixed in the reply, so their lines carry no mark
    // even though the block holds letters in their places.
    const QString expected = f.Texts().FactID + QStringLiteral(": SIGN-7\n") + f.Texts().SWverzio + QStringLiteral(": 5.137\n") +
                             f.Texts().ConfigAdatgyujtL + QStringLiteral(": ") + f.Texts().ConfigAdatgyujtH + QStringLiteral(" (P)\n") +
                             f.Texts().RadarL + QStringLiteral(": ") + f.Texts().Radar3 + QStringLiteral(" (P)\n") + f.Texts().RadarbemsebL +
                             QStringLiteral(": ") + f.Texts().Radarbemseb1 + QStringLiteral("\n") + f.Texts().IdoszamL +
                             QStringLiteral(": ") + f.Texts().Idoszam4 + QStringLiteral(" (P)\n") + f.Texts().ConfigDigitL +
                             QStringLiteral(": ") + f.Texts().ConfigDigit5 + QStringLiteral("\n") + f.Texts().ConfigFWTypeL +
                             QStringLiteral(": ") + f.Texts().ConfigFWTypeR + QStringLiteral("\n");
    EXPECT_EQ(MainForm->Connector().IdentificationText(true), expected);
    EXPECT_EQ(MainForm->Connector().IdentificationText(false), QString(expected).remove(QStringLiteral(" (P)")));

    // Before 5133 the digit and firmware-type lines are left out.
    MainForm->Connector().DecodeSystemInfo(ReplyPayload(identReply(5, 33, 1)));
    // The six lines left are identifier, version, collector, radar, radar input and DST.
    EXPECT_EQ(MainForm->Connector().IdentificationText(false).count(QLatin1Char('\n')), 6);
}

// After an automatic identification the chain goes on. A fixed reply leads straight to 'A', with
// 'a' awaited. A parameterised one first reads the configuration block, and only then logs the
// text and sends 'A'.
TEST_F(IdentificationTest, ReplyGoesOnWithTheSettingsOrTheConfigurationBlock)
{
    // Fixed fields: logged, radar menu by type, then the general parameters.
    receive(identReply(5, 137, 4));
    EXPECT_EQ(sent(), QList<QByteArray>{"A"});
    EXPECT_EQ(AwaitedReply(), 'a');
    // Radar 4 leaves the radar menu disabled, and radar 2 below enables it, so the menu follows
    // the radar type of each reply.
    EXPECT_FALSE(MainForm->RadarMenu->menuAction()->isEnabled());
    // The text is logged on one line, its line feeds turned to spaces and CR LF at the end.
    const QString logged =
        QString(MainForm->Connector().IdentificationText(false)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(log().contains(logged + QStringLiteral("\r\n")));

    receive(identReply(5, 137, 2));
    EXPECT_TRUE(MainForm->RadarMenu->menuAction()->isEnabled());

    // Parameterised: the block at 0x200 first, then the text and 'A'.
    receive(identReply(5, 137, 'P'));
    // The block request is '[' followed by the address 0x200 as low byte then high byte, and ']'
    // is awaited for it.
    EXPECT_EQ(sent().last(), QByteArray("[\x00\x02", 3));
    EXPECT_EQ(AwaitedReply(), ']');
    receive(memoryBlockOf(0x200, "Sa-E5R"));
    EXPECT_EQ(sent().last(), QByteArray("A"));
    EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().Radar1);
    // With collector S and radar a, the radar menu is hidden, not merely disabled.
    EXPECT_FALSE(MainForm->RadarMenu->menuAction()->isVisible());
    // Once the block has been read, the logged text carries the " (P)" marks.
    EXPECT_TRUE(log().contains(MainForm->Texts().RadarL + QStringLiteral(": ") + MainForm->Texts().Radar1 + QStringLiteral(" (P) ")));
    // No box comes up on this automatic path; the text goes only to the log.
    EXPECT_TRUE(prompter.shown.empty());
}

// When the user asks for identification from the menu, the reply's text is shown in a box and the
// chain stops: 'A' is never sent and the user flag ends cleared. Firmware 6.0 with a fixed radar
// first shows the obsolete-program warning. A parameterised 6.0 reads its block and shows only the
// text.
TEST_F(IdentificationTest, TheUserReadsTheTextInABoxAndTheChainStops)
{
    struct Case
    {
        const char* what;
        QByteArray reply;
        QByteArray configBlock;  // empty: none is read
        bool obsoleteWarning;
    };
    const Case cases[] = {
        {"current firmware", identReply(5, 137, 1), {}, false},
        {"firmware too new: the warning first", identReply(6, 0, 1), {}, true},
        {"parameterised: no warning on this path", identReply(6, 0, 'P'), memoryBlockOf(0x200, "Sa"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        // Writes are counted first, so the request this click sends is found by index, past
        // whatever earlier rows wrote.
        const qsizetype before = port.writes().size();
        MainForm->MenuIdentReadClick();
        EXPECT_EQ(sent().value(before), QByteArray("N"));
        receive(c.reply);
        // Only the parameterised row must answer the block request its reply led to.
        if (!c.configBlock.isEmpty())
            receive(c.configBlock);
        QStringList expected;
        if (c.obsoleteWarning)
            expected << MainForm->Texts().ObsoleteTavenorMsg;
        // The box holds the marked text exactly when the block was read.
        expected << MainForm->Connector().IdentificationText(!c.configBlock.isEmpty());
        EXPECT_EQ(prompter.texts(), expected);
        EXPECT_FALSE(sent().contains(QByteArray("A")));
        EXPECT_FALSE(MainForm->Link().Exchange().IdentReadByUser);
    }
}

// A handler set on OnChainEnd stands for a dialog that has taken the exchange over. The reply ends
// its chain once, and the form sends neither the block request nor 'A'.
TEST_F(IdentificationTest, ADialogThatTookTheReplyOverGetsItInstead)
{
    int ends = 0;
    MainForm->Link().Exchange().OnChainEnd = [&] { ++ends; };
    receive(identReply(5, 137, 'P'));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(port.writes().isEmpty());  // neither the block nor 'A'
    // The reply is still decoded into the sign state when a dialog takes it.
    EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().RadarP);  // decoded all the same
}

// Every text is its own key, so a row names the text it expects.
IdentificationTexts keyTexts()
{
    IdentificationTexts t;
    // Six radar and six DST texts, then three radar-input texts; each holds its own key, so a
    // row's expected string names the entry the decoder picked.
    for (int i = 0; i < 6; ++i) {
        t.Radar[size_t(i)] = QStringLiteral("Radar%1").arg(i);
        t.Idoszam[size_t(i)] = QStringLiteral("Idoszam%1").arg(i);
    }
    for (int i = 0; i < 3; ++i)
        t.Radarbemseb[size_t(i)] = QStringLiteral("Radarbemseb%1").arg(i);
    t.RadarP = QStringLiteral("RadarP");
    t.IdoszamI = QStringLiteral("IdoszamI");
    t.IdoszamP = QStringLiteral("IdoszamP");
    t.RadarbemsebP = QStringLiteral("RadarbemsebP");
    t.ConfigDigit0 = QStringLiteral("ConfigDigit0");
    t.ConfigDigit1 = QStringLiteral("ConfigDigit1");
    t.ConfigDigit2 = QStringLiteral("ConfigDigit2");
    t.ConfigDigit5 = QStringLiteral("ConfigDigit5");
    t.ConfigDigitP = QStringLiteral("ConfigDigitP");
    t.ConfigFWType0 = QStringLiteral("ConfigFWType0");
    t.ConfigFWTypeR = QStringLiteral("ConfigFWTypeR");
    t.ConfigFWTypeT = QStringLiteral("ConfigFWTypeT");
    t.ConfigFWTypeP = QStringLiteral("ConfigFWTypeP");
    t.ConfigAdatgyujt0 = QStringLiteral("ConfigAdatgyujt0");
    t.ConfigAdatgyujtS = QStringLiteral("ConfigAdatgyujtS");
    t.ConfigAdatgyujtH = QStringLiteral("ConfigAdatgyujtH");
    t.AgyKVD = QStringLiteral("AgyKVD");
    t.AgyDivoRedu = QStringLiteral("AgyDivoRedu");
    t.FactID = QStringLiteral("FactID:");
    t.SWverzio = QStringLiteral("SWverzio");
    t.ConfigAdatgyujtL = QStringLiteral("ConfigAdatgyujtL");
    t.RadarL = QStringLiteral("RadarL");
    t.RadarbemsebL = QStringLiteral("RadarbemsebL");
    t.IdoszamL = QStringLiteral("IdoszamL");
    t.ConfigDigitL = QStringLiteral("ConfigDigitL");
    t.ConfigFWTypeL = QStringLiteral("ConfigFWTypeL");
    return t;
}

// What a decoding should find: the six fields as code and text, the collector
// as code, text and label, and the parameterised mask.
struct Found
{
    // Codes are held as bytes so a row can give a raw value such as 0 or 0xFF; an empty array
    // means the decoder left the field unread.
    QByteArray radarCode;
    const char* radar;
    QByteArray dstCode;
    const char* dst;
    QByteArray inputCode;
    const char* input;
    QByteArray digitCode;
    const char* digits;
    QByteArray fwTypeCode;
    const char* fwType;
    QByteArray collectorCode;
    const char* collector;
    // The collector label: its text for a known collector, "-" for none.
    const char* label;
    // The parameterised mask the decoding ends with.
    int mask;
};

// Codes pass through Latin-1, so each byte maps to the character of the same value, such as 0xFF
// to U+00FF.
void expectFound(const SignIdentity& s, const Found& f)
{
    const auto code = [](const QByteArray& bytes) { return QString::fromLatin1(bytes); };
    EXPECT_EQ(s.RadarTypeCode, code(f.radarCode));
    EXPECT_EQ(s.RadarTypeText, QString::fromUtf8(f.radar));
    EXPECT_EQ(s.DstCode, code(f.dstCode));
    EXPECT_EQ(s.DstText, QString::fromUtf8(f.dst));
    EXPECT_EQ(s.RadarInputCode, code(f.inputCode));
    EXPECT_EQ(s.RadarInputText, QString::fromUtf8(f.input));
    EXPECT_EQ(s.DigitCode, code(f.digitCode));
    EXPECT_EQ(s.DigitConfigText, QString::fromUtf8(f.digits));
    EXPECT_EQ(s.FwTypeCode, code(f.fwTypeCode));
    EXPECT_EQ(s.FwTypeText, QString::fromUtf8(f.fwType));
    EXPECT_EQ(s.DataCollectorCode, code(f.collectorCode));
    EXPECT_EQ(s.DataCollectorText, QString::fromUtf8(f.collector));
    EXPECT_EQ(s.CollectorLabel, QString::fromUtf8(f.label));
    EXPECT_EQ(s.ParameterisedMask, f.mask);
}

// Lets a row give a code as byte values, as raw({0}) for a zero byte that a string literal would
// end at.
QByteArray raw(std::initializer_list<int> values)
{
    return bytesOf(values);
}

// The decoder is run without a form, on every shape of reply 'n'. Unknown radar, DST and input
// codes take their table's plain unknown text; unknown digits and firmware type add the code. A
// short reply reads 0 for what it lacks, bytes past the block are ignored, and no shape yields an
// error.
TEST(IdentificationDecoder, SystemInfoTakesEveryShapeOfTheReply)
{
    struct Case
    {
        const char* what;
        QByteArray reply;
        const char* factoryId;
        int major, minor, number;
        Found found;
    };
    const QByteArray none;  // a field the reply leaves unread
    // In "cut after the radar type", left(20) keeps bytes up to the radar at 19. DST, input,
    // digits and type then read 0, and since 5.137 reaches 5133, the zero digit and type are read
    // and shown with their fallback.
    const Case cases[] = {
        {"radar 1: the controller's collector", identReply(5, 137, 1, 1, 1, '5', 'R'), "EMU-0001", 5, 137, 5137,
         {raw({1}), "Radar1", raw({1}), "Idoszam1", raw({1}), "Radarbemseb1", "5", "ConfigDigit5", "R",
          "ConfigFWTypeR", "S", "ConfigAdatgyujtS", "AgyKVD", 0}},
        {"radar 2", identReply(5, 137, 2, 2, 2, '2', 'L'), "EMU-0001", 5, 137, 5137,
         {raw({2}), "Radar2", raw({2}), "Idoszam2", raw({2}), "Radarbemseb2", "2", "ConfigDigit2", "L",
          "ConfigFWTypeT", "S", "ConfigAdatgyujtS", "AgyKVD", 0}},
        {"radar 3: the radar's DivoRedu", identReply(5, 137, 3, 0, 1, '1', 'R'), "EMU-0001", 5, 137, 5137,
         {raw({3}), "Radar3", raw({0}), "Idoszam0", raw({1}), "Radarbemseb1", "1", "ConfigDigit1", "R",
          "ConfigFWTypeR", "H", "ConfigAdatgyujtH", "AgyDivoRedu", 0}},
        {"radar 4", identReply(5, 137, 4, 3, 1, '5', 'R'), "EMU-0001", 5, 137, 5137,
         {raw({4}), "Radar4", raw({3}), "Idoszam3", raw({1}), "Radarbemseb1", "5", "ConfigDigit5", "R",
          "ConfigFWTypeR", "S", "ConfigAdatgyujtS", "AgyKVD", 0}},
        {"radar 5: no collector", identReply(5, 137, 5, 4, 1, '5', 'R'), "EMU-0001", 5, 137, 5137,
         {raw({5}), "Radar5", raw({4}), "Idoszam4", raw({1}), "Radarbemseb1", "5", "ConfigDigit5", "R",
          "ConfigFWTypeR", "\xFF", "ConfigAdatgyujt0", "-", 0}},
        {"codes no table knows", identReply(5, 137, 9, 6, 3, 0x07, 'X'), "EMU-0001", 5, 137, 5137,
         {raw({9}), "Radar0", raw({6}), "IdoszamI", raw({3}), "Radarbemseb0", raw({7}), "ConfigDigit0 (7) [0x07]", "X",
          "ConfigFWType0 (88) [0x58]", "\xFF", "ConfigAdatgyujt0", "-", 0}},
        {"radar 0 and DST 5", identReply(5, 137, 0, 5, 0, '5', 'R'), "EMU-0001", 5, 137, 5137,
         {raw({0}), "Radar0", raw({5}), "Idoszam5", raw({0}), "Radarbemseb0", "5", "ConfigDigit5", "R",
          "ConfigFWTypeR", "\xFF", "ConfigAdatgyujt0", "-", 0}},
        {"every field parameterised", identReply(5, 137, 'P', 'P', 'P', 'P', 'P'), "EMU-0001", 5, 137, 5137,
         {"P", "RadarP", "P", "IdoszamP", "P", "RadarbemsebP", "P", "ConfigDigitP", "P", "ConfigFWTypeP", none,
          "ConfigAdatgyujt0", "-", 0x3F}},
        {"below 5133 the last two bytes are not read", identReply(5, 33, 'P', 'P', 'P', 'P', 'P'), "EMU-0001", 5, 33,
         533,
         {"P", "RadarP", "P", "IdoszamP", "P", "RadarbemsebP", none, "ConfigDigit0", none, "ConfigFWType0", none,
          "ConfigAdatgyujt0", "-", P_RT | P_DC | P_TZ | P_RU}},
        {"identifier up to its NUL, version 2.8", identReply(2, 8, 1, 1, 1, '5', 'R', QByteArray("AB\0CD", 5)), "AB", 2,
         8, 28,
         {raw({1}), "Radar1", raw({1}), "Idoszam1", raw({1}), "Radarbemseb1", none, "ConfigDigit0", none,
          "ConfigFWType0", "S", "ConfigAdatgyujtS", "AgyKVD", 0}},
        {"identifier of 16 characters in the code page", identReply(1, 111, 1, 1, 1, '5', 'R', "\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFA"),
         "árvíztűrő tükörf", 1, 111, 1111,
         {raw({1}), "Radar1", raw({1}), "Idoszam1", raw({1}), "Radarbemseb1", none, "ConfigDigit0", none,
          "ConfigFWType0", "S", "ConfigAdatgyujtS", "AgyKVD", 0}},
        // Malformed: what the reply does not hold reads as 0.
        {"the reply code alone", QByteArray("n"), "", 0, 0, 0,
         {raw({0}), "Radar0", raw({0}), "Idoszam0", raw({0}), "Radarbemseb0", none, "ConfigDigit0", none,
          "ConfigFWType0", "\xFF", "ConfigAdatgyujt0", "-", 0}},
        {"cut inside the identifier", QByteArray("nAB"), "AB", 0, 0, 0,
         {raw({0}), "Radar0", raw({0}), "Idoszam0", raw({0}), "Radarbemseb0", none, "ConfigDigit0", none,
          "ConfigFWType0", "\xFF", "ConfigAdatgyujt0", "-", 0}},
        {"cut after the radar type", identReply(5, 137, 3).left(20), "EMU-0001", 5, 137, 5137,
         {raw({3}), "Radar3", raw({0}), "Idoszam0", raw({0}), "Radarbemseb0", raw({0}), "ConfigDigit0 (0) [0x00]",
          raw({0}), "ConfigFWType0 (0) [0x00]", "H", "ConfigAdatgyujtH", "AgyDivoRedu", 0}},
        {"longer than the block: the rest is not read", identReply(5, 137, 1) + "PPPP", "EMU-0001", 5, 137, 5137,
         {raw({1}), "Radar1", raw({1}), "Idoszam1", raw({1}), "Radarbemseb1", "5", "ConfigDigit5", "R",
          "ConfigFWTypeR", "S", "ConfigAdatgyujtS", "AgyKVD", 0}},
    };
    const IdentificationTexts texts = keyTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // systemInfo needs only the payload and the texts, so each row starts from nothing.
        const SignIdentity s = IdentificationDecoder::systemInfo(c.reply, texts);
        EXPECT_EQ(s.FactoryId, QString::fromUtf8(c.factoryId));
        EXPECT_EQ(s.SignVersionMajor, c.major);
        EXPECT_EQ(s.SignVersionMinor, c.minor);
        EXPECT_EQ(s.SignVersionNumber, c.number);
        EXPECT_TRUE(s.Errors.isEmpty());
        expectFound(s, c.found);
    }
}

// configBlock builds a new identity from an earlier one and the block letters. Unflagged fields
// keep their values, and the identifier and version pass through. Its Errors list is replaced,
// holding the consistency line or nothing.
TEST(IdentificationDecoder, ConfigurationBlockTakesTheParameterisedFields)
{
    struct Case
    {
        const char* what;
        int mask;
        int number;
        QByteArray letters;
        Found found;
        const char* error;  // the log line, empty for none
    };
    // All six flags.
    const int all = 0x3F;
    const int both = P_RT | P_DC;
    const QByteArray P("P");
    // Letter h names the radar through the collector: Radar2 with S, Radar3 with H, the zero text
    // with X. Letters a and b give Radar1 and Radar4. A collector letter other than S or H stays
    // as its code, not 0xFF as from the reply. With only one of the pair flagged, neither letter
    // is decoded, and the error names both.
    const Case cases[] = {
        {"own collector, radar h", both, 5137, "Sh",
         {"h", "Radar2", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "S",
          "ConfigAdatgyujtS", "AgyKVD", both}, ""},
        {"DivoRedu, radar h", both, 5137, "Hh",
         {"h", "Radar3", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "H",
          "ConfigAdatgyujtH", "AgyDivoRedu", both}, ""},
        {"another collector letter: none, and radar h has no text", both, 5137, "Xh",
         {"h", "Radar0", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "X",
          "ConfigAdatgyujt0", "-", both}, ""},
        {"radar a", both, 5137, "Sa",
         {"a", "Radar1", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "S",
          "ConfigAdatgyujtS", "AgyKVD", both}, ""},
        {"radar b", both, 5137, "Hb",
         {"b", "Radar4", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "H",
          "ConfigAdatgyujtH", "AgyDivoRedu", both}, ""},
        {"unknown radar letter", both, 5137, "Sz",
         {"z", "Radar0 (122) [0x7A]", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP",
          "S", "ConfigAdatgyujtS", "AgyKVD", both}, ""},
        {"radar flag alone: neither decoded, logged", P_RT, 5137, "Hh",
         {P, "RadarP", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "",
          "ConfigAdatgyujt0", "-", P_RT}, "Inconsistent fw config parameters: P_RT: 2 (h) P_DC: 0 (H)\r\n"},
        {"collector flag alone: neither decoded, logged", P_DC, 5137, "Sa",
         {P, "RadarP", P, "IdoszamP", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "",
          "ConfigAdatgyujt0", "-", P_DC}, "Inconsistent fw config parameters: P_RT: 0 (a) P_DC: 1 (S)\r\n"},
        {"the other four fields", all & ~both, 5137, "--KU2L",
         {P, "RadarP", "U", "Idoszam2", "K", "Radarbemseb1", "2", "ConfigDigit2", "L", "ConfigFWTypeT", "",
          "ConfigAdatgyujt0", "-", all & ~both}, ""},
        {"DST -", P_TZ, 5137, "----", {P, "RadarP", "-", "Idoszam0", P, "RadarbemsebP", raw({0}), "ConfigDigitP", P, "ConfigFWTypeP", "", "ConfigAdatgyujt0", "-", P_TZ}, ""},
        {"DST E", P_TZ, 5137, "---E1", {P, "RadarP", "E", "Idoszam1", P, "RadarbemsebP", "1", "ConfigDigitP", P, "ConfigFWTypeP", "", "ConfigAdatgyujt0", "-", P_TZ}, ""},
        {"DST W", P_TZ, 5137, "---W5", {P, "RadarP", "W", "Idoszam3", P, "RadarbemsebP", "5", "ConfigDigitP", P, "ConfigFWTypeP", "", "ConfigAdatgyujt0", "-", P_TZ}, ""},
        {"DST N, mph, 1, release", all & ~both, 5137, "--MN1R",
         {P, "RadarP", "N", "Idoszam4", "M", "Radarbemseb2", "1", "ConfigDigit1", "R", "ConfigFWTypeR", "",
          "ConfigAdatgyujt0", "-", all & ~both}, ""},
        {"DST X, digits 5", all & ~both, 5137, "--KX5R",
         {P, "RadarP", "X", "Idoszam5", "K", "Radarbemseb1", "5", "ConfigDigit5", "R", "ConfigFWTypeR", "",
          "ConfigAdatgyujt0", "-", all & ~both}, ""},
        {"letters no table knows", all & ~both, 5137, "--?Q7Z",
         {P, "RadarP", "Q", "IdoszamI (81) [0x51]", "?", "Radarbemseb0 (63) [0x3F]", "7", "ConfigDigit0 (55) [0x37]",
          "Z", "ConfigFWType0 (90) [0x5A]", "", "ConfigAdatgyujt0", "-", all & ~both}, ""},
        {"below 5133 the last two letters are not read", P_TZ | P_DG | P_FT, 5132, "---X5L",
         {P, "RadarP", "X", "Idoszam5", P, "RadarbemsebP", P, "ConfigDigitP", P, "ConfigFWTypeP", "",
          "ConfigAdatgyujt0", "-", P_TZ | P_DG | P_FT}, ""},
        // Malformed: a block shorter than six letters reads 0 for the rest.
        {"an empty block", all, 5137, "",
         {raw({0}), "Radar0 (0) [0x00]", raw({0}), "IdoszamI (0) [0x00]", raw({0}), "Radarbemseb0 (0) [0x00]",
          raw({0}), "ConfigDigit0 (0) [0x00]", raw({0}), "ConfigFWType0 (0) [0x00]", raw({0}), "ConfigAdatgyujt0", "-",
          all}, ""},
        {"a block cut after the radar", all, 5137, "Hh",
         {"h", "Radar3", raw({0}), "IdoszamI (0) [0x00]", raw({0}), "Radarbemseb0 (0) [0x00]", raw({0}),
          "ConfigDigit0 (0) [0x00]", raw({0}), "ConfigFWType0 (0) [0x00]", "H", "ConfigAdatgyujtH", "AgyDivoRedu",
          all}, ""},
    };
    const IdentificationTexts texts = keyTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fully parameterised sign is the base, with mask and number set per row.
        SignIdentity before = IdentificationDecoder::systemInfo(identReply(5, 137, 'P', 'P', 'P', 'P', 'P'), texts);
        before.ParameterisedMask = c.mask;
        before.SignVersionNumber = c.number;
        // A stale error is planted, so the row checks that configBlock replaces the list rather
        // than adding to it.
        before.Errors = QStringList{QStringLiteral("an error of the decoding before")};
        const SignIdentity s = IdentificationDecoder::configBlock(before, c.letters, texts);
        expectFound(s, c.found);
        // An empty error string in the row means no log line is expected.
        EXPECT_EQ(s.Errors, *c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList{});
        EXPECT_EQ(s.FactoryId, before.FactoryId);
        EXPECT_EQ(s.SignVersionNumber, c.number);
    }
}

// The text and radar-menu queries on identities the decoder built, with key texts standing in for
// the form's.
TEST(IdentificationDecoder, TextLinesAndTheRadarMenu)
{
    const IdentificationTexts texts = keyTexts();
    SignIdentity s = IdentificationDecoder::systemInfo(identReply(5, 137, 'P', 'P', 1, '5', 'R', "SIGN-7"), texts);
    s = IdentificationDecoder::configBlock(s, "Hh-N5R", texts);
    EXPECT_EQ(IdentificationDecoder::text(s, texts, true),
              QStringLiteral("FactID: SIGN-7\nSWverzio: 5.137\nConfigAdatgyujtL: ConfigAdatgyujtH (P)\n"
                             "RadarL: Radar3 (P)\nRadarbemsebL: Radarbemseb1\nIdoszamL: Idoszam4 (P)\n"
                             "ConfigDigitL: ConfigDigit5\nConfigFWTypeL: ConfigFWTypeR\n"));
    // Without marks requested, no line carries " (P)", though the radar, collector and DST are
    // parameterised.
    EXPECT_EQ(IdentificationDecoder::text(s, texts, false).count(QStringLiteral(" (P)")), 0);
    // Version 5.33 leaves out the digit and type lines, giving six.
    EXPECT_EQ(IdentificationDecoder::text(IdentificationDecoder::systemInfo(identReply(5, 33, 1), texts), texts, false)
                  .count(QLatin1Char('\n')),
              6);

    struct Menu
    {
        QByteArray reply;
        QByteArray letters;  // empty: no block
        bool razovud, menu;
    };
    // Radars 2 and 3 from the reply count as this radar kind and offer the menu; 1 and 4 do
    // neither. A parameterised radar offers the menu with letters "Xh" but not with "Sa", and in
    // neither case counts as that kind.
    const Menu menus[] = {
        {identReply(5, 137, 1), {}, false, false}, {identReply(5, 137, 2), {}, true, true},
        {identReply(5, 137, 3), {}, true, true},   {identReply(5, 137, 4), {}, false, false},
        {identReply(5, 137, 'P'), "Xh", false, true}, {identReply(5, 137, 'P'), "Sa", false, false},
    };
    for (const Menu& m : menus) {
        // The rows have no names, so the trace shows the reply in hex and the letters.
        SCOPED_TRACE(m.reply.toHex().toStdString() + " " + m.letters.toStdString());
        SignIdentity sign = IdentificationDecoder::systemInfo(m.reply, texts);
        if (!m.letters.isEmpty())
            sign = IdentificationDecoder::configBlock(sign, m.letters, texts);
        EXPECT_EQ(IdentificationDecoder::isRazovudRadar(sign, texts), m.razovud);
        EXPECT_EQ(IdentificationDecoder::offersRadarMenu(sign, texts), m.menu);
    }
}

// A control character of the sign keeps the text at one line per field: the
// identifier's line feed once made a seventh line of six.
TEST(IdentificationDecoder, ControlCharactersOfTheSignShowAsTheirCodes)
{
    const IdentificationTexts texts = keyTexts();
    // Byte 0 takes the reply code's place, then comes an identifier of a line feed and one letter
    // ended by NUL. The bytes stop before the version, which reads 0.
    const SignIdentity s = IdentificationDecoder::systemInfo(bytesOf({0x00, 0x0A, 0x44, 0, 0, 0, 0, 3, 7, 3}), texts);
    EXPECT_EQ(s.FactoryId, QStringLiteral("\nD"));  // kept as the sign holds it
    const QString text = IdentificationDecoder::text(s, texts, true);
    // Version 0 is below 5133, so six lines are expected; the line feed shown as [0x0A] keeps it
    // at six.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(text.startsWith(QStringLiteral("FactID: [0x0A]D\n"))) << text.toStdString();

    // A default identity with only the radar flag set, so the two letters go straight to the
    // consistency check.
    SignIdentity oneFlag;
    oneFlag.ParameterisedMask = P_RT;
    // The view has an explicit length of 2, so the leading NUL is kept as the collector letter
    // rather than ending the data.
    const SignIdentity checked = IdentificationDecoder::configBlock(oneFlag, QByteArrayView("\0\r", 2), texts);
    // The error line shows each control letter as its bracketed code, as the identifier line does.
    EXPECT_EQ(checked.Errors,
              QStringList{QStringLiteral("Inconsistent fw config parameters: P_RT: 2 ([0x0D]) P_DC: 0 ([0x00])\r\n")});
}

// Runs the program against an emulated sign over the link path it provides, so the whole chain
// from startup is exercised.
class IdentificationEndToEnd : public EmulatorWindows
{
};

TEST_F(IdentificationEndToEnd, EveryFieldFromTheReplyAndTheConfigurationBlock)
{
    // The emulator plays a fully parameterised sign whose factory identifier holds a NUL. The six
    // configuration bytes at 0x200 are what the checks below expect to decode as collector H,
    // radar 3, radar input 2, DST 4, digits 2 and firmware type T.
    EmulatorProcess sign(QStringLiteral("ident.factory-id = \"\\xE1rv\\xEDz \\x00X\"\n"
                                        "ident.radar-type = 'P'\nident.dst-rule = 'P'\nident.radar-unit = 'P'\n"
                                        "ident.digits = 'P'\nident.fw-type = 'P'\n"
                                        "memory.0x200 = 48 68 4D 4E 32 4C\n"));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(waitForQuiet(sign, 5));
    // The requests the sign saw during startup, in order; because the sign is parameterised, the
    // block request '[' comes between 'N' and 'A'.
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "[", "A", "T"}));
    // The identifier stops at its NUL, keeping only the accented part before it with its trailing
    // space.
    EXPECT_EQ(MainForm->Sign().FactoryId, QStringLiteral("árvíz "));
    EXPECT_EQ(MainForm->Sign().ParameterisedMask, 0x3F);
    EXPECT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
    EXPECT_EQ(MainForm->LabelAdatgyujt->text(), MainForm->Texts().AgyDivoRedu);
    EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().Radar3);
    EXPECT_EQ(MainForm->Sign().RadarInputText, MainForm->Texts().Radarbemseb2);
    EXPECT_EQ(MainForm->Sign().DstText, MainForm->Texts().Idoszam4);
    EXPECT_EQ(MainForm->Sign().DigitConfigText, MainForm->Texts().ConfigDigit2);
    EXPECT_EQ(MainForm->Sign().FwTypeText, MainForm->Texts().ConfigFWTypeT);
    EXPECT_TRUE(MainForm->RadarMenu->menuAction()->isVisible());
    const QString text = MainForm->Connector().IdentificationText(true);
    // All six fields are parameterised, so six lines end in " (P)"; the identifier and version
    // lines carry none.
    EXPECT_EQ(text.count(QStringLiteral(" (P)\n")), 6);
    // The same marked text was logged on one line.
    EXPECT_TRUE(log().contains(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral("\r\n")));

    // Read from the menu: the same text in a box, and the chain stops there.
    MainForm->MenuIdentReadClick();
    ASSERT_TRUE(waitForQuiet(sign, 7));
    // Past the five startup requests, the menu read sends only 'N' and '[', and no 'A' follows,
    // since the chain stops at the box.
    EXPECT_EQ(received(sign).mid(5), (QStringList{"N", "["}));
    // The box shows the same marked text as the automatic read, and nothing else.
    EXPECT_EQ(prompter.texts(), QStringList{text});
}

} // namespace
