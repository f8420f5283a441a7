// The sign's identification: version gates, reply 'n', the firmware
// configuration block and the identification text.
#include "app/MainFormTexts.h"
#include "link/ControllerFrame.h"
#include "link/Identification.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorWindows.h"
#include "support/MainWindowFixture.h"

#include <functional>

namespace {

TEST(VersionGates, NumberAndEveryGate)
{
    struct Case
    {
        int major, minor, number;
        bool extended, flash, digitAndType, timezone;
    };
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
        const int number = VersionGates::combinedNumber(c.major, c.minor);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(VersionGates::isExtendedFirmware(c.major, c.minor, number), c.extended);
        EXPECT_EQ(VersionGates::hasFlashTiming(number), c.flash);
        EXPECT_EQ(VersionGates::hasDigitAndFirmwareType(number), c.digitAndType);
        EXPECT_EQ(VersionGates::hasTimezoneBlock(number), c.timezone);
    }
}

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
        const bool mode16 = VersionGates::offersMode16(c.radar, c.number);
        EXPECT_EQ(mode16, c.mode16);
        EXPECT_EQ(VersionGates::offersMode17(mode16, c.number), c.mode17);
    }
    EXPECT_TRUE(VersionGates::isObsoleteProgram(6, QStringLiteral("6")));
    EXPECT_TRUE(VersionGates::isObsoleteProgram(7, QStringLiteral("6")));
    EXPECT_FALSE(VersionGates::isObsoleteProgram(5, QStringLiteral("6")));
    EXPECT_FALSE(VersionGates::isObsoleteProgram(200, QStringLiteral("x")));
}

TEST(Identification, FallbackTextNamesTheCodeInDecimalAndHex)
{
    EXPECT_EQ(FallbackText(QStringLiteral("Unknown"), 7), QStringLiteral("Unknown (7) [0x07]"));
    EXPECT_EQ(FallbackText(QStringLiteral("ab"), 0xFA), QStringLiteral("ab (250) [0xFA]"));
}

QByteArray identReply(int major, int minor, uint8_t radar, uint8_t dst = 1, uint8_t input = 1, uint8_t digits = '5',
                      uint8_t fwType = 'R', QByteArray factoryId = "EMU-0001")
{
    QByteArray payload(1, 'n');
    payload += factoryId.leftJustified(16, '\0', true);
    for (int b : {major, minor, int(radar), int(dst), int(input), int(digits), int(fwType)})
        payload.append(static_cast<char>(b));
    return payload;
}

using M = MainFormTexts;
using Text = std::function<QString()>;
Text member(QString MainFormTexts::*text)
{
    return [text] { return MainForm->Texts().*text; };
}
Text fallback(QString MainFormTexts::*base, const char* suffix)
{
    return [base, suffix] { return MainForm->Texts().*base + QString::fromLatin1(suffix); };
}
Text literal(const char* text)
{
    return [text] { return QString::fromUtf8(text); };
}

class IdentificationTest : public MainWindowFixture
{
protected:
    // Hands a reply to the receive tick, as the port brings it in answer to
    // its request, and lets the boxes it queued come up.
    void receive(const QByteArray& payload)
    {
        MainForm->TimeOut.Tag = static_cast<uint8_t>(payload[0]);
        MainForm->TimeOut.setEnabled(true);
        port.queueRead(frameOf(payload));
        MainForm->RxTimerTimer();
        showPrompts();
    }
    QList<QByteArray> sent() const
    {
        QList<QByteArray> payloads;
        for (const QByteArray& frame : port.writes())
            payloads.append(payloadOf(frame));
        return payloads;
    }
    static QByteArray block(uint32_t address, const QByteArray& data)
    {
        QByteArray b(1, ']');
        b.append(static_cast<char>(address & 0xFF)).append(static_cast<char>(address >> 8));
        return b + data.leftJustified(16, '\0');
    }
};

TEST_F(IdentificationTest, SystemInfoDecodesEveryField)
{
    struct Case
    {
        const char* what;
        QByteArray reply;
        Text radar, dst, input, digits, fwType, collector, label;
        const char* collectorCode;
        int mask;
    };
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
        MainForm->DecodeSystemInfo(ReplyPayload(c.reply));
        EXPECT_EQ(MainForm->Sign().RadarTypeText, c.radar());
        EXPECT_EQ(MainForm->Sign().DstText, c.dst());
        EXPECT_EQ(MainForm->Sign().RadarInputText, c.input());
        EXPECT_EQ(MainForm->Sign().DigitConfigText, c.digits());
        EXPECT_EQ(MainForm->Sign().FwTypeText, c.fwType());
        EXPECT_EQ(MainForm->Sign().DataCollectorText, c.collector());
        EXPECT_EQ(MainForm->LabelAdatgyujt->text(), c.label());
        EXPECT_EQ(MainForm->Sign().DataCollectorCode, QString::fromLatin1(c.collectorCode));
        EXPECT_EQ(MainForm->Sign().ParameterisedMask, c.mask);
        EXPECT_EQ(MainForm->Sign().RadarTypeCode, QString(QChar(uint8_t(c.reply[19]))));
        const bool digitsRead = MainForm->Sign().SignVersionNumber >= 5133;
        EXPECT_EQ(MainForm->Sign().DigitCode, digitsRead ? QString(QChar(uint8_t(c.reply[22]))) : QString());
    }
}

TEST_F(IdentificationTest, FactoryIdentifierVersionAndMenus)
{
    struct Case
    {
        QByteArray id;
        const char* expected;
        int major, minor, number;
        bool memoryMapShown;
    };
    const Case cases[] = {
        {QByteArray("AB-17\0X", 7), "AB-17", 5, 137, 5137, true},
        {"\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFA", "árvíztűrő tükörf", 2, 108, 2108, true},
        {"", "", 2, 107, 2107, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        MainForm->MenuMemoriaTerkep->setVisible(true);
        MainForm->DecodeSystemInfo(ReplyPayload(identReply(c.major, c.minor, 1, 1, 1, '5', 'R', c.id)));
        EXPECT_EQ(MainForm->Sign().FactoryId, QString::fromUtf8(c.expected));
        EXPECT_EQ(MainForm->Sign().SignVersionMajor, c.major);
        EXPECT_EQ(MainForm->Sign().SignVersionMinor, c.minor);
        EXPECT_EQ(MainForm->Sign().SignVersionNumber, c.number);
        EXPECT_EQ(MainForm->MenuMemoriaTerkep->isVisible(), c.memoryMapShown);
    }
}

TEST_F(IdentificationTest, NothingOfTheSignBeforeSurvivesTheNextIdentification)
{
    // A parameterised sign with its DivoRedu collector and a two-digit display ...
    receive(identReply(5, 137, 'P', 1, 1, 'P', 'R'));
    receive(block(0x200, "Hh-E1R"));
    ASSERT_EQ(MainForm->Sign().DataCollectorCode, QStringLiteral("H"));
    ASSERT_EQ(MainForm->Sign().DigitCode, QStringLiteral("1"));
    // ... then an older one whose reply carries neither.
    receive(identReply(5, 33, 'P', 1, 1));
    EXPECT_EQ(MainForm->Sign().DigitCode, QString());
    EXPECT_EQ(MainForm->Sign().DigitConfigText, MainForm->Texts().ConfigDigit0);
    EXPECT_EQ(MainForm->Sign().FwTypeCode, QString());
    EXPECT_EQ(MainForm->Sign().DataCollectorCode, QString());
    EXPECT_EQ(MainForm->Sign().DataCollectorText, MainForm->Texts().ConfigAdatgyujt0);
    EXPECT_EQ(MainForm->LabelAdatgyujt->text(), QStringLiteral("-"));
    EXPECT_EQ(MainForm->Sign().ParameterisedMask, P_RT | P_DC);
}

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
        MainForm->DecodeSystemInfo(ReplyPayload(identReply(5, 137, 'P', 'P', 'P', 'P', 'P')));
        MainForm->Sign().ParameterisedMask = c.mask;
        MainForm->Sign().SignVersionNumber = c.number;
        const QByteArray bytes = QByteArray(c.bytes).leftJustified(6, '-');
        MainForm->DecodeConfigBlock(reinterpret_cast<const uint8_t*>(bytes.constData()));
        EXPECT_EQ(MainForm->Sign().RadarTypeText, c.radar());
        EXPECT_EQ(MainForm->Sign().DataCollectorText, c.collector());
        EXPECT_EQ(MainForm->Sign().DstText, c.dst());
        EXPECT_EQ(MainForm->Sign().RadarInputText, c.input());
        EXPECT_EQ(MainForm->Sign().DigitConfigText, c.digits());
        EXPECT_EQ(MainForm->Sign().FwTypeText, c.fwType());
        EXPECT_EQ(MainForm->Sign().DigitCode, QString::fromLatin1(c.digitCode));
    }
    EXPECT_TRUE(log().contains(QStringLiteral("Inconsistent fw config parameters: P_RT: 2 (h) P_DC: 0 (H)\r\n")));
}

TEST_F(IdentificationTest, TextHasOneLinePerFieldAndMarksTheParameterisedOnes)
{
    MainForm->DecodeSystemInfo(ReplyPayload(identReply(5, 137, 'P', 'P', 1, '5', 'R', "SIGN-7")));
    MainForm->DecodeConfigBlock(reinterpret_cast<const uint8_t*>("Hh-N5R"));
    const TMainForm& f = *MainForm;
    const QString expected = f.Texts().FactID + QStringLiteral(": SIGN-7\n") + f.Texts().SWverzio + QStringLiteral(": 5.137\n") +
                             f.Texts().ConfigAdatgyujtL + QStringLiteral(": ") + f.Texts().ConfigAdatgyujtH + QStringLiteral(" (P)\n") +
                             f.Texts().RadarL + QStringLiteral(": ") + f.Texts().Radar3 + QStringLiteral(" (P)\n") + f.Texts().RadarbemsebL +
                             QStringLiteral(": ") + f.Texts().Radarbemseb1 + QStringLiteral("\n") + f.Texts().IdoszamL +
                             QStringLiteral(": ") + f.Texts().Idoszam4 + QStringLiteral(" (P)\n") + f.Texts().ConfigDigitL +
                             QStringLiteral(": ") + f.Texts().ConfigDigit5 + QStringLiteral("\n") + f.Texts().ConfigFWTypeL +
                             QStringLiteral(": ") + f.Texts().ConfigFWTypeR + QStringLiteral("\n");
    EXPECT_EQ(MainForm->IdentificationText(true), expected);
    EXPECT_EQ(MainForm->IdentificationText(false), QString(expected).remove(QStringLiteral(" (P)")));

    // Before 5133 the digit and firmware-type lines are left out.
    MainForm->DecodeSystemInfo(ReplyPayload(identReply(5, 33, 1)));
    EXPECT_EQ(MainForm->IdentificationText(false).count(QLatin1Char('\n')), 6);
}

TEST_F(IdentificationTest, ReplyGoesOnWithTheSettingsOrTheConfigurationBlock)
{
    // Fixed fields: logged, radar menu by type, then the general parameters.
    receive(identReply(5, 137, 4));
    EXPECT_EQ(sent(), QList<QByteArray>{"A"});
    EXPECT_EQ(MainForm->TimeOut.Tag, 'a');
    EXPECT_FALSE(MainForm->RadarMenu->menuAction()->isEnabled());
    const QString logged = QString(MainForm->IdentificationText(false)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(log().contains(logged + QStringLiteral("\r\n")));

    receive(identReply(5, 137, 2));
    EXPECT_TRUE(MainForm->RadarMenu->menuAction()->isEnabled());

    // Parameterised: the block at 0x200 first, then the text and 'A'.
    receive(identReply(5, 137, 'P'));
    EXPECT_EQ(sent().last(), QByteArray("[\x00\x02", 3));
    EXPECT_EQ(MainForm->TimeOut.Tag, ']');
    receive(block(0x200, "Sa-E5R"));
    EXPECT_EQ(sent().last(), QByteArray("A"));
    EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().Radar1);
    EXPECT_FALSE(MainForm->RadarMenu->menuAction()->isVisible());
    EXPECT_TRUE(log().contains(MainForm->Texts().RadarL + QStringLiteral(": ") + MainForm->Texts().Radar1 + QStringLiteral(" (P) ")));
    EXPECT_TRUE(prompter.shown.empty());
}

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
        {"parameterised: no warning on this path", identReply(6, 0, 'P'), block(0x200, "Sa"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        const qsizetype before = port.writes().size();
        MainForm->MenuIdentReadClick();
        EXPECT_EQ(sent().value(before), QByteArray("N"));
        receive(c.reply);
        if (!c.configBlock.isEmpty())
            receive(c.configBlock);
        QStringList expected;
        if (c.obsoleteWarning)
            expected << MainForm->Texts().ObsoleteTavenorMsg;
        expected << MainForm->IdentificationText(!c.configBlock.isEmpty());
        EXPECT_EQ(prompter.texts(), expected);
        EXPECT_FALSE(sent().contains(QByteArray("A")));
        EXPECT_FALSE(MainForm->Exchange.IdentReadByUser);
    }
}

TEST_F(IdentificationTest, ADialogThatTookTheReplyOverGetsItInstead)
{
    int ends = 0;
    MainForm->Exchange.OnChainEnd = [&] { ++ends; };
    receive(identReply(5, 137, 'P'));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(port.writes().isEmpty());  // neither the block nor 'A'
    EXPECT_EQ(MainForm->Sign().RadarTypeText, MainForm->Texts().RadarP);  // decoded all the same
}

class IdentificationEndToEnd : public EmulatorWindows
{
};

TEST_F(IdentificationEndToEnd, EveryFieldFromTheReplyAndTheConfigurationBlock)
{
    EmulatorProcess sign(QStringLiteral("ident.factory-id = \"\\xE1rv\\xEDz \\x00X\"\n"
                                        "ident.radar-type = 'P'\nident.dst-rule = 'P'\nident.radar-unit = 'P'\n"
                                        "ident.digits = 'P'\nident.fw-type = 'P'\n"
                                        "memory.0x200 = 48 68 4D 4E 32 4C\n"));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(waitForQuiet(sign, 5));
    EXPECT_EQ(received(sign), (QStringList{"Y", "N", "[", "A", "T"}));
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
    const QString text = MainForm->IdentificationText(true);
    EXPECT_EQ(text.count(QStringLiteral(" (P)\n")), 6);
    EXPECT_TRUE(log().contains(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral("\r\n")));

    // Read from the menu: the same text in a box, and the chain stops there.
    MainForm->MenuIdentReadClick();
    ASSERT_TRUE(waitForQuiet(sign, 7));
    EXPECT_EQ(received(sign).mid(5), (QStringList{"N", "["}));
    EXPECT_EQ(prompter.texts(), QStringList{text});
}

} // namespace
