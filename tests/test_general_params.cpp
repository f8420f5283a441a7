// The general-parameters dialog and the mode table: the 'a' and 'R' codec, the
// order check, the intensity rule, the mode offers, the mode-table header, and
// the read and write against the sign emulator.
// order check, the mode offers, the mode-table header, and the read and write
// against the sign emulator.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "config/CommonForm.h"
#include "config/GeneralParameterBlock.h"
#include "config/ModeForm.h"
#include "config/ParameterRules.h"
#include "config/RadioGroup.h"
#include "config/StringGrid.h"
#include "link/ControllerFrame.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"
#include "shell/LogonForm.h"
#include "shell/MessageForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorLink.h"
#include "support/MainWindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

// 'a' with an identification and the eleven values from the unit on.
QByteArray generalReply(const QByteArray& identification, std::initializer_list<int> values)
{
    // The code byte 'a', then the identification cut to 30 bytes and padded with NUL up to offset
    // 31, then the value bytes from offset 31 on. An 8-byte text, for example, gets 22 NULs.
    QByteArray payload = "a" + identification.left(30);
    // With 30 bytes of text the size is already 31, and nothing is appended.
    payload.append(QByteArray(31 - payload.size(), '\0'));
    payload.append(bytesOf(values));
    return payload;
}

GeneralParameterBlock decode(const QByteArray& payload)
{
    // Decode takes a pointer to unsigned bytes and a length, so the QByteArray's data is passed
    // that way.
    return GeneralParameterBlock::Decode(reinterpret_cast<const uint8_t*>(payload.constData()),
                                         static_cast<size_t>(payload.size()));
}

QByteArray encode(const GeneralParameterBlock& b)
{
    // Encode's byte container is copied into a QByteArray so it can be compared.
    const auto bytes = b.Encode();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

TEST(GeneralParameterBlock, DecodesTheReplyAndWritesItBackUnchanged)
{
    struct Case
    {
        const char* what;
        QByteArray reply;
        std::string identification;
        QByteArray written;  // what a write without edits sends
    };
    // In reply order: unit, intensity min and max, speed min, max, limit and flash, mode,
    // slow-down, schedule and dot flash. The same eleven bytes follow the text in every write.
    const QByteArray values = bytesOf({1, 5, 90, 10, 90, 50, 70, 12, 5, 1, 250});
    const Case cases[] = {
        {"short text, NUL-padded", generalReply("Main st.", {1, 5, 90, 10, 90, 50, 70, 12, 5, 1, 250}), "Main st.",
         "RMain st." + QByteArray(22, '\0') + values},
        {"30 bytes fill the field, no NUL", generalReply(QByteArray(30, 'x'), {1, 5, 90, 10, 90, 50, 70, 12, 5, 1, 250}),
         std::string(30, 'x'), "R" + QByteArray(30, 'x') + values},
        {"bytes behind the first NUL are not part of the text",
         "aAB" + bytesOf({0, 'Z', 'Z'}) + QByteArray(25, '\0') + values, "AB",
         "RAB" + QByteArray(28, '\0') + values},
        {"code-page bytes pass as they are", generalReply("Gy\xF5r", {1, 5, 90, 10, 90, 50, 70, 12, 5, 1, 250}),
         "Gy\xF5r", "RGy\xF5r" + QByteArray(26, '\0') + values},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneralParameterBlock b = decode(c.reply);
        EXPECT_EQ(b.Identification, c.identification);
        EXPECT_EQ(b.Unit, 1);
        EXPECT_EQ(b.IntensityMin, 5);
        EXPECT_EQ(b.IntensityMax, 90);
        EXPECT_EQ(b.SpeedMin, 10);
        EXPECT_EQ(b.SpeedMax, 90);
        EXPECT_EQ(b.SpeedLimit, 50);
        EXPECT_EQ(b.SpeedFlash, 70);
        EXPECT_EQ(b.Mode, 12);
        EXPECT_EQ(b.SlowDown, 5);
        EXPECT_EQ(b.Schedule, 1);
        EXPECT_EQ(b.DotFlash, 250);
        // The write is 'R', the 30-byte text field and the eleven values, 42 bytes. Text after the
        // first NUL is not carried over, and bytes above 127 pass as they are.
        EXPECT_EQ(encode(b), c.written);
    }
}

TEST(GeneralParameterBlock, AShortReplyReadsZerosAndALongTextIsCut)
{
    // A reply that ends inside the text reads every value as zero.
    const GeneralParameterBlock b = decode("aSIGN");
    EXPECT_EQ(b.Identification, "SIGN");
    EXPECT_EQ(b.SpeedMax, 0);
    EXPECT_EQ(b.DotFlash, 0);
    GeneralParameterBlock longText;
    longText.Identification = std::string(40, 'y');
    const QByteArray written = encode(longText);
    // A 40-byte text is cut to the 30-byte field: 1 + 30 + 11 = 42 bytes. Offset 31, the first
    // value byte, is zero in a default block.
    ASSERT_EQ(written.size(), 42);
    EXPECT_EQ(written.mid(1, 30), QByteArray(30, 'y'));
    EXPECT_EQ(written[31], '\0');
}

TEST(ParameterRules, ModesSixteenAndSeventeenGoByRadarTypeCodeAndFirmware)
{
    struct Case
    {
        const char* radarCode;
        const char* collector;
        int version;
        bool mode16, mode17;
    };
    // Each row gives the radar type code, the data collector code, the firmware version, and
    // whether modes 16 and 17 are offered. The first two rows differ only in version, 1106 against
    // 1107, and that alone turns mode 16 on for that code.
    const Case cases[] = {
        {"\x01", "S", 1106, false, false}, {"\x01", "S", 1107, true, false}, {"\x02", "S", 5137, true, true},
        {"", "", 1200, true, false},        // no radar information
        {"P", "", 1200, true, false},       // parameterised, block not read
        {"\x07", "", 5136, true, false},    // a code without a text of its own
        {"\x03", "H", 1200, false, false},  {"\x03", "H", 5130, true, false}, {"\x03", "H", 5137, true, true},
        {"h", "H", 5129, false, false},     {"h", "H", 5130, true, false},    {"h", "S", 1107, true, false},
        {"\x04", "S", 5137, false, false},  {"\x05", "", 9999, false, false}, {"b", "S", 5137, false, false},
    };
    for (const Case& c : cases) {
        // The code is printed as a number, since some codes are control bytes.
        SCOPED_TRACE(testing::Message() << "code " << int(c.radarCode[0]) << " version " << c.version);
        const auto offers = ParameterRules::OfferedModes(QString::fromLatin1(c.radarCode), QString::fromLatin1(c.collector),
                                                         c.version);
        EXPECT_EQ(offers.Mode16, c.mode16);
        EXPECT_EQ(offers.Mode17, c.mode17);
    }
}

TEST(ParameterRules, ModeTableHeaderBands)
{
    struct Case
    {
        const char *min, *limit, *slowDown, *flash, *max;
        std::array<const char*, 6> cells;
    };
    // First row worked through: S1 runs from 0 to min − 1 = 9, S2 from min 10 to limit + slow-down
    // − 1 = 54, S3 from 55 to flash − 1 = 69, S4 from 70 to max − 1 = 89, and S5 from max 90 up.
    // With min 0, S1 is "0 - 0" and S2 starts at 0. A limit or maximum of 0 leaves only the
    // captions.
    const Case cases[] = {
        {"10", "50", "5", "70", "90", {"S0", "S1\r\n0 - 9", "S2\r\n10 - 54", "S3\r\n55 - 69", "S4\r\n70 - 89", "S5\r\n90 - "}},
        {"0", "50", "5", "70", "90", {"S0", "S1\r\n0 - 0", "S2\r\n0 - 54", "S3\r\n55 - 69", "S4\r\n70 - 89", "S5\r\n90 - "}},
        // Crossed: the flash limit below the speed limit with its tolerance.
        {"10", "60", "5", "50", "90", {"S0", "S1\r\n0 - 9", "S2\r\n10 - 64", "S3\r\n49 - 65", "S4\r\n50 - 89", "S5\r\n90 - "}},
        {"10", "0", "5", "70", "90", {"S0", "S1", "S2", "S3", "S4", "S5"}},
        {"10", "50", "5", "70", "0", {"S0", "S1", "S2", "S3", "S4", "S5"}},
    };
    for (const Case& c : cases) {
        // In the crossed row, S3 runs from flash − 1 = 49 to limit + slow-down = 65, so its band
        // overlaps S2 and S4.
        ParameterRules::HeaderInput in;
        in.Captions = {"S0", "S1", "S2", "S3", "S4", "S5"};
        in.SpeedMin = QString::fromLatin1(c.min);
        in.SpeedLimit = QString::fromLatin1(c.limit);
        in.SlowDown = QString::fromLatin1(c.slowDown);
        in.SpeedFlash = QString::fromLatin1(c.flash);
        in.SpeedMax = QString::fromLatin1(c.max);
        const auto header = ParameterRules::ModeTableHeader(in);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(header[static_cast<size_t>(i)], QString::fromLatin1(c.cells[static_cast<size_t>(i)])) << c.limit << " cell " << i;
    }
}

// ---- the dialog against a scripted port

TEST(ParameterRules, OnlyWhatFitsAByteIsWritten)
{
    // A byte holds 0 to 255, so 255 fits while 256 and -1 do not.
    const std::pair<int, bool> cases[] = {{0, true},    {199, true},  {250, true},  {255, true},
                                          {256, false}, {300, false}, {-1, false},  {999, false}};
    for (const auto& [value, fits] : cases)
        EXPECT_EQ(ParameterRules::FitsByte(value), fits) << value;
}

TEST(ParameterRules, OneIntensityRuleForEitherEdit)
{
    using E = ParameterRules::IntensityEdit;
    struct Case
    {
        E left;
        const char* text;
        const char* other;
        QStringList messages;
        const char* after;
    };
    // Each row gives the edit left, its text, the other edit's text, the messages and the
    // resulting text. Worked example: Max "abc" against 150 first takes Max's own end, 100
    // ("1-100"), is then raised to the other, 150 ("Max >= Min!"), and is then cut to the bound,
    // 100 ("Max <= 100"). Min "abc" against -3 goes 1, then -3, then 1. An empty text passes
    // silently, and an other text that is no number or empty is not compared.
    const Case cases[] = {
        {E::Max, "", "5", {}, ""},
        {E::Min, "", "90", {}, ""},
        {E::Max, "90", "5", {}, "90"},
        {E::Min, "5", "90", {}, "5"},
        {E::Max, "7", "7", {}, "7"},
        {E::Max, "abc", "5", {"1-100"}, "100"},
        {E::Min, "abc", "90", {"1-100"}, "1"},
        {E::Max, "4", "5", {"Max >= Min!"}, "5"},
        {E::Min, "5", "4", {"Min <= Max!"}, "4"},
        {E::Max, "0", "", {"Max >= 1"}, "1"},
        {E::Min, "0", "", {"Min >= 1"}, "1"},
        {E::Max, "120", "5", {"Max <= 100"}, "100"},
        {E::Min, "110", "120", {"Min <= 100"}, "100"},
        {E::Min, "150", "100", {"Min <= Max!"}, "100"},
        {E::Max, "-7", "x", {"Max >= 1"}, "1"},
        // A text that is no number takes its own end, then the other's, then the bound.
        {E::Max, "abc", "150", {"1-100", "Max >= Min!", "Max <= 100"}, "100"},
        {E::Min, "abc", "-3", {"1-100", "Min <= Max!", "Min >= 1"}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.left == E::Max ? "Max " : "Min ") << c.text << " / " << c.other);
        const ParameterRules::IntensityCheck check =
            ParameterRules::CheckIntensity(c.left, QString::fromLatin1(c.text), QString::fromLatin1(c.other));
        EXPECT_EQ(check.Messages, c.messages);
        EXPECT_EQ(check.Text, QString::fromLatin1(c.after));
    }
}

TEST(RadioGroup, ReportsAChangeOfTheCheckedItemWhateverMadeIt)
{
    struct Case
    {
        const char* what;
        std::function<void(RadioGroup&)> act;
        int reports;
        int index;
    };
    // A toggle through the accessibility interface, the path a screen reader takes, instead of a
    // mouse click.
    const auto toggleAction = [](int item) {
        return [item](RadioGroup& group) {
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(group.Button(item));
            ASSERT_TRUE(button && button->actionInterface());
            button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
    };
    // Each case counts OnClick calls. A change of the checked item reports once, whatever caused
    // it; no change reports nothing. An index beyond the two items checks the last one and counts
    // as a change.
    const Case cases[] = {
        {"a click on the checked item", [](RadioGroup& g) { g.Button(0)->click(); }, 0, 0},
        {"a click on the other item", [](RadioGroup& g) { g.Button(1)->click(); }, 1, 1},
        {"the keyboard", [](RadioGroup& g) {
             g.Button(0)->setFocus();
             QTest::keyClick(g.Button(0), Qt::Key_Right);
         }, 1, 1},
        {"the accessible toggle of the other item", toggleAction(1), 1, 1},
        {"the accessible toggle of the checked item", toggleAction(0), 0, 0},
        {"code, the same index", [](RadioGroup& g) { g.SetItemIndex(0); }, 0, 0},
        {"code, another index", [](RadioGroup& g) { g.SetItemIndex(1); }, 1, 1},
        {"code, beyond the items", [](RadioGroup& g) { g.SetItemIndex(5); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // Parented to window, so the group goes when window leaves scope at the end of each case.
        auto* group = new RadioGroup({QStringLiteral("kmh"), QStringLiteral("mph")}, &window);
        // Item 0 is checked before OnClick is set, so this setup is not counted.
        group->SetItemIndex(0);
        int reports = 0;
        group->OnClick = [&] { ++reports; };
        window.show();
        window.activateWindow();
        // Keyboard focus and clicks need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        c.act(*group);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(group->ItemIndex(), c.index);
    }
}

class CommonFormTest : public MainWindowFixture
{
protected:
    // Fills the six speed edits directly; setting the text runs none of their leaving checks.
    void setSpeeds(const char* min, const char* max, const char* limit, const char* slowDown, const char* flash,
                   const char* dotFlash)
    {
        CommonForm->EditSpeedMin->setText(QString::fromLatin1(min));
        CommonForm->EditSpeedMax->setText(QString::fromLatin1(max));
        CommonForm->EditSpeedLimit->setText(QString::fromLatin1(limit));
        CommonForm->EditSlowDown->setText(QString::fromLatin1(slowDown));
        CommonForm->EditSpeedFlash->setText(QString::fromLatin1(flash));
        CommonForm->EditDotFlash->setText(QString::fromLatin1(dotFlash));
    }
    // The dialog on screen but not modal, so a test can act on it.
    void showDialog()
    {
        CommonForm->show();
        CommonForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(CommonForm));
        StopReplyTimer();
    }
};

TEST_F(CommonFormTest, CheckParameterOrderAsksAboutTheFirstFaultOnly)
{
    struct Case
    {
        const char* what;
        std::array<const char*, 6> speeds;  // min, max, limit, slow-down, flash, dot flash
        std::deque<bool> answers;
        bool result;
        int questions;           // order questions asked
        const char* focused;     // the edit that gets the focus, or ""
        bool dotFlashQuestion;
    };
    // Each row gives min, max, limit, slow-down, flash and dot flash. The faults are: min 60 above
    // limit + slow-down 55; limit + slow-down 55 above flash 50; flash 70 above max 60; slow-down
    // 25 above 20; dot flash 120 above the ceiling of 99. In "Yes skips the rest", max 40 is also
    // below flash 50 and dot flash 180 is above 99, yet only one question comes.
    const Case cases[] = {
        {"in order", {"10", "90", "50", "5", "70", "60"}, {}, true, 0, "", false},
        {"max below min: refused without a question", {"50", "40", "50", "5", "70", "60"}, {}, false, 0, "", false},
        {"limit + tolerance below min, No", {"60", "90", "50", "5", "70", "60"}, {false}, false, 1, "EditSpeedMin", false},
        {"limit + tolerance above flash, No", {"10", "90", "50", "5", "50", "60"}, {false}, false, 1, "EditSpeedLimit", false},
        {"limit + tolerance above flash, Yes skips the rest", {"10", "40", "50", "5", "50", "180"}, {true}, true, 1, "", false},
        {"flash above max, No", {"10", "60", "50", "5", "70", "60"}, {false}, false, 1, "EditSpeedFlash", false},
        {"tolerance above 20, No", {"10", "90", "40", "25", "70", "60"}, {false}, false, 1, "EditSlowDown", false},
        {"dot flash above the ceiling, No", {"10", "90", "50", "5", "70", "120"}, {false}, false, 0, "EditDotFlash", true},
        {"dot flash above the ceiling, Yes", {"10", "90", "50", "5", "70", "120"}, {true}, true, 0, "", true},
        {"constant blinking passes", {"10", "90", "50", "5", "70", "250"}, {}, true, 0, "", false},
    };
    showDialog();
    // The ceiling and its range text are set for this test, so the dot-flash question ends in
    // "0-99.".
    CommonForm->SpeedCeiling = 99;
    CommonForm->LabelDotFlashError = QStringLiteral("0-99");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Away from the edits first: leaving one runs its own check.
        CommonForm->ButtonRead->setFocus();
        setSpeeds(c.speeds[0], c.speeds[1], c.speeds[2], c.speeds[3], c.speeds[4], c.speeds[5]);
        prompter.shown.clear();
        prompter.answers = c.answers;
        // The result says whether the write may go on.
        EXPECT_EQ(CommonForm->CheckParameterOrder(true), c.result);
        int orderQuestions = 0;
        bool dotFlashQuestion = false;
        for (const auto& s : prompter.shown) {
            // Yes writes values out of order over the sign's own.
            if (s.question) {
                EXPECT_EQ(s.defaultButton, Prompter::Default::No) << s.text.toStdString();
            }
            // An order question is recognised by its text: the two warning lines joined by CR LF.
            if (s.text == CommonForm->OrderWarning + QStringLiteral("\r\n") + CommonForm->OrderWarning2)
                ++orderQuestions;
            // The dot-flash question carries the range text after an empty line, under its own
            // title.
            if (s.text == CommonForm->OrderWarning + QStringLiteral("\r\n\r\n0-99.")) {
                dotFlashQuestion = true;
                EXPECT_EQ(s.title, CommonForm->CommonDataWarning);
            }
        }
        EXPECT_EQ(orderQuestions, c.questions);
        EXPECT_EQ(dotFlashQuestion, c.dotFlashQuestion);
        // Max below min is reported as a message, not a question, and its text holds " < ".
        if (QString::fromLatin1(c.what).startsWith(QStringLiteral("max below"))) {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_FALSE(prompter.shown[0].question);
            EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral(" < ")));
        }
        QWidget* focus = QApplication::focusWidget();
        // Only cases that name an edit check the focus.
        if (*c.focused) {
            EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(c.focused));
        }
    }
}

TEST_F(CommonFormTest, TheWriteChecksDemoModeAndAsksBeforeAUnitChangeErases)
{
    setSpeeds("10", "90", "50", "5", "70", "60");
    CommonForm->CheckBoxAdv->setChecked(false);
    CommonForm->ModeSelect->setCurrentIndex(0);
    // Mode 0 with the schedule off: DemoMode0 is shown and the write still goes out.
    CommonForm->EditIdentify->setText(QStringLiteral(" demo"));
    QByteArray frame = sent([] { CommonForm->ButtonWriteClick(); });
    EXPECT_EQ(prompter.texts(), QStringList{CommonForm->DemoMode0});
    const QByteArray payload = payloadOf(frame);
    EXPECT_EQ(payload.left(6), QByteArray("R demo"));
    // From offset 34: speed min 10, max 90, limit 50, flash 70, mode 0, slow-down 5, schedule 0,
    // dot flash 60.
    EXPECT_EQ(payload.mid(34), bytesOf({10, 90, 50, 70, 0, 5, 0, 60}));
    // After the write, the link waits for 'r'.
    EXPECT_EQ(AwaitedReply(), 'r');

    CommonForm->ModeSelect->setCurrentIndex(3);
    // Clicking the other unit marks the change in Tag, and the labels switch to mph at once.
    CommonForm->RadioUnit->Button(1)->click();
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 1);
    EXPECT_EQ(CommonForm->Unit4->text(), QStringLiteral("mph"));
    prompter.shown.clear();
    // In mode 3 the DemoMode text comes, then the erase question. No stops the write, and Tag
    // keeps the change pending.
    prompter.answers = {false};
    EXPECT_TRUE(sent([] { CommonForm->ButtonWriteClick(); }).isEmpty());
    EXPECT_EQ(prompter.texts(), (QStringList{MainForm->Texts().DemoMode, MainForm->Texts().FullEraseConfirm}));
    EXPECT_EQ(prompter.defaultOf(MainForm->Texts().FullEraseConfirm), Prompter::Default::No);
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 1);

    // With the schedule on, an empty timetable is refused before anything else.
    CommonForm->CheckBoxAdv->setChecked(true);
    prompter.shown.clear();
    EXPECT_TRUE(sent([] { CommonForm->ButtonWriteClick(); }).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{CommonForm->TimeTableWarning});
}

TEST_F(CommonFormTest, AClickOnTheUnitAlreadyChosenIsNoUnitChange)
{
    setSpeeds("10", "90", "50", "5", "70", "60");
    CommonForm->CheckBoxAdv->setChecked(false);
    CommonForm->ModeSelect->setCurrentIndex(3);
    CommonForm->EditIdentify->setText(QStringLiteral("Main st."));
    // A reply with unit 0 sets the radio group, so button 0 is the unit already chosen.
    tick(frameOf(generalReply("Main st.", {0, 1, 100, 10, 90, 50, 70, 3, 5, 0, 60})));
    ASSERT_EQ(CommonForm->RadioUnit->ItemIndex(), 0);
    CommonForm->RadioUnit->Button(0)->click();
    // Tag stays 0, because clicking the checked item is no change.
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 0);
    // So the write asks no erase question and erases nothing.
    EXPECT_EQ(payloadOf(sent([] { CommonForm->ButtonWriteClick(); })).left(1), QByteArray("R"));
    EXPECT_FALSE(prompter.texts().contains(MainForm->Texts().FullEraseConfirm));
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 0);
}

TEST_F(CommonFormTest, TheOffersAreWorkedOutAfreshAtEachShow)
{
    MainForm->Sign().RadarTypeCode = QStringLiteral("\x03");
    MainForm->Sign().DataCollectorCode = QStringLiteral("H");
    MainForm->Sign().SignVersionNumber = 5137;
    // A translation that would sort the other way must change nothing.
    MainForm->Sign().RadarTypeText = QStringLiteral("Aaa");
    MainForm->Sign().ScheduleRowSizeKnown = true;  // each read ends with its 'a'
    CommonForm->FormShow();
    // Eighteen items, modes 0 to 17, while both extra modes are offered.
    EXPECT_EQ(CommonForm->ModeSelect->count(), 18);
    EXPECT_TRUE(CommonForm->Mode17Offered);
    EXPECT_EQ(CommonForm->ModeSelect->itemText(17), QStringLiteral("Mode 17"));
    tick(frameOf(generalReply("S", {0, 1, 100, 10, 90, 50, 70, 17, 2, 0, 0})));
    // Mode byte 17 selects item 17.
    EXPECT_EQ(CommonForm->ModeSelect->currentIndex(), 17);

    // The next sign lacks both: they go, and its mode byte is kept as it came.
    MainForm->Sign().RadarTypeCode = QStringLiteral("\x04");
    CommonForm->FormShow();
    // Sixteen items, modes 0 to 15.
    EXPECT_EQ(CommonForm->ModeSelect->count(), 16);
    EXPECT_FALSE(CommonForm->Mode16Offered);
    tick(frameOf(generalReply("S", {0, 1, 100, 10, 90, 50, 70, 17, 2, 0, 0})));
    // Mode 17 has no item now, so nothing is selected.
    EXPECT_EQ(CommonForm->ModeSelect->currentIndex(), -1);
    // Offset 38, the mode byte, still carries the 17 that was read.
    EXPECT_EQ(payloadOf(sent([] { CommonForm->ButtonWriteClick(); }))[38], 17);
    // Until the user picks a mode; the write before was answered.
    DisarmReply();
    CommonForm->ModeSelect->setCurrentIndex(4);
    // activated is emitted by hand, since setCurrentIndex does not emit it. It is the user's pick
    // that replaces the kept byte.
    emit CommonForm->ModeSelect->activated(4);
    EXPECT_EQ(payloadOf(sent([] { CommonForm->ButtonWriteClick(); }))[38], 4);
}

TEST_F(CommonFormTest, TheReplyFillsTheDialogAndTheSplashLeavesItsUnitAlone)
{
    MainForm->Link().Exchange().ParamFormRead = true;
    MainForm->Sign().ScheduleRowSizeKnown = true;  // else the read asks the record size next
    // The link is set to expect an 'a' reply.
    ArmReply('a');
    // Dot flash 250 ticks the box and disables the edit first, so the reply must undo both.
    CommonForm->SetDotFlash(250);
    EXPECT_FALSE(CommonForm->EditDotFlash->isEnabled());
    EXPECT_TRUE(tick(frameOf(generalReply("Gy\xF5r", {3, 4, 90, 12, 95, 40, 60, 9, 3, 0, 30}))).isEmpty());
    EXPECT_EQ(CommonForm->EditIdentify->text(), QStringLiteral("Győr"));
    EXPECT_EQ(MainForm->LabelIdent->text(), QStringLiteral("Győr"));
    EXPECT_EQ(CommonForm->RadioUnit->ItemIndex(), 1);  // beyond the items: the last one
    EXPECT_EQ(CommonForm->Unit1->text(), QStringLiteral("mph"));
    // The unit came from the sign, so Tag records no change.
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 0);
    EXPECT_EQ(CommonForm->EditIntensityMin->text(), QStringLiteral("4"));
    EXPECT_EQ(CommonForm->EditSpeedMax->text(), QStringLiteral("95"));
    EXPECT_EQ(CommonForm->ModeSelect->currentIndex(), 9);
    EXPECT_EQ(CommonForm->EditSlowDown->text(), QStringLiteral("3"));
    EXPECT_EQ(CommonForm->EditDotFlash->text(), QStringLiteral("30"));
    EXPECT_TRUE(CommonForm->EditDotFlash->isEnabled());
    EXPECT_FALSE(CommonForm->CheckDotFlash->isChecked());
    EXPECT_FALSE(CommonForm->CheckBoxAdv->isChecked());
    EXPECT_FALSE(ReplyTimerRunning());
    // The mode table's header follows the values read.
    EXPECT_EQ(ModeForm->GridTable->Cells(2, 0), ModeForm->FixRowS2 + QStringLiteral("\r\n12 - 42"));

    // The factory-default unit of the splash does not overwrite the sign's.
    ASSERT_TRUE(TLogonForm::SetCommonFormUnit);
    // A splash default of 0 differs from the sign's 1, so the check shows which one wins.
    MainForm->Texts().DefUnit = 0;
    LogonForm->LogonTimerTimer();
    EXPECT_EQ(CommonForm->RadioUnit->ItemIndex(), 1);
    // Code that sets the unit leaves the marker clear.
    TLogonForm::SetCommonFormUnit(0);
    EXPECT_EQ(CommonForm->RadioUnit->ItemIndex(), 0);
    EXPECT_EQ(CommonForm->Unit6->text(), QStringLiteral("kmh"));
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 0);
}

TEST_F(CommonFormTest, FieldChecksOnLeavingTheEdits)
{
    showDialog();
    // Speed edits are held to 0..SpeedCeiling, 99 here, and every speed fault shows the range
    // text.
    CommonForm->SpeedCeiling = 99;
    CommonForm->LabelDotFlashError = QStringLiteral("0-99");
    struct Case
    {
        QLineEdit* edit;
        const char* typed;
        const char* after;
        const char* message;
    };
    // Text that is no number, or is empty, becomes 0. A value above the ceiling becomes the
    // ceiling. A value in range passes silently.
    const Case cases[] = {
        {CommonForm->EditSpeedLimit, "ab", "0", "0-99"},
        {CommonForm->EditSpeedLimit, "", "0", "0-99"},
        {CommonForm->EditSpeedMax, "150", "99", "0-99"},
        {CommonForm->EditSpeedMin, "30", "30", nullptr},
        {CommonForm->EditDotFlash, "120", "99", "0-99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.edit->setFocus();
        c.edit->setText(QString::fromLatin1(c.typed));
        prompter.shown.clear();
        // Moving the focus to the write button runs the edit's leaving check.
        CommonForm->ButtonWrite->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(prompter.texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    }
    // 250 is constant blinking: the box ticked, the edit disabled, no message.
    CommonForm->EditDotFlash->setFocus();
    CommonForm->EditDotFlash->setText(QStringLiteral("250"));
    prompter.shown.clear();
    CommonForm->ButtonWrite->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(CommonForm->CheckDotFlash->isChecked());
    EXPECT_FALSE(CommonForm->EditDotFlash->isEnabled());
    EXPECT_EQ(CommonForm->EditDotFlash->text(), QStringLiteral("250"));

    // Intensities: "Min <= Max!" against what the maximum shows, then the bounds.
    CommonForm->EditIntensityMax->setText(QStringLiteral("100"));
    CommonForm->EditIntensityMin->setFocus();
    CommonForm->EditIntensityMin->setText(QStringLiteral("150"));
    prompter.shown.clear();
    CommonForm->ButtonWrite->setFocus(Qt::TabFocusReason);
    // The minimum 150 is set to the maximum shown, 100, and no bound message follows, since 100 is
    // in range.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Min <= Max!")});
    EXPECT_EQ(CommonForm->EditIntensityMin->text(), QStringLiteral("100"));
    CommonForm->EditIntensityMax->setText(QStringLiteral("120"));
    CommonForm->EditIntensityMin->setFocus();
    // With the maximum at 120, the minimum 110 passes the order rule but not the bound, so it is
    // cut to 100 while the maximum is left as typed.
    CommonForm->EditIntensityMin->setText(QStringLiteral("110"));
    prompter.shown.clear();
    CommonForm->ButtonWrite->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Min <= 100")});
    EXPECT_EQ(CommonForm->EditIntensityMax->text(), QStringLiteral("120"));

    // Forbidden characters: one message each, the text stays.
    CommonForm->EditIdentify->setFocus();
    CommonForm->EditIdentify->setText(QStringLiteral("A/B:C"));
    prompter.shown.clear();
    CommonForm->ButtonWrite->setFocus(Qt::TabFocusReason);
    // One message per forbidden character, in the order the characters appear.
    EXPECT_EQ(prompter.texts(), (QStringList{MainForm->Texts().NoUseSpecChar + QStringLiteral("/"),
                                             MainForm->Texts().NoUseSpecChar + QStringLiteral(":")}));
    EXPECT_EQ(CommonForm->EditIdentify->text(), QStringLiteral("A/B:C"));
}

TEST_F(CommonFormTest, AWriteWithoutLeavingTheEditChecksItFirst)
{
    // Enter, a shortcut or a screen reader's press writes while the focus stays
    // in the edit: its leaving check has not run.
    showDialog();
    // The range text every speed edit shows in this test.
    CommonForm->LabelDotFlashError = QStringLiteral("0-199");
    CommonForm->CheckBoxAdv->setChecked(false);
    CommonForm->ModeSelect->setCurrentIndex(3);
    CommonForm->EditIdentify->setText(QStringLiteral("Main st."));
    struct Case
    {
        QLineEdit* edit;
        const char* typed;
        QStringList messages;
        const char* after;
        int byte;  // where the value goes in 'R'
    };
    // Max 0 is raised to min 1 by the order rule, leaving no bound message. byte is the offset in
    // the 'R' payload.
    const Case cases[] = {
        {CommonForm->EditIntensityMax, "150", {"Max <= 100"}, "100", 33},
        {CommonForm->EditIntensityMax, "0", {"Max >= Min!"}, "1", 33},
        {CommonForm->EditIntensityMin, "0", {"Min >= 1"}, "1", 32},
        {CommonForm->EditIntensityMin, "x", {"1-100"}, "1", 32},
        {CommonForm->EditIntensityMin, "120", {"Min <= Max!"}, "100", 32},
        {CommonForm->EditSpeedMin, "ab", {"0-199"}, "0", 34},
        {CommonForm->EditSpeedMax, "300", {"0-199"}, "199", 35},
        {CommonForm->EditSpeedLimit, "-5", {"0-199"}, "0", 36},
        {CommonForm->EditSpeedFlash, "256", {"0-199"}, "199", 37},
        {CommonForm->EditSlowDown, "", {"0-199"}, "0", 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.typed);
        // Every case starts from the same values, so only the typed edit is out of line.
        setSpeeds("10", "190", "50", "5", "180", "60");
        CommonForm->EditIntensityMax->setText(QStringLiteral("100"));
        CommonForm->EditIntensityMin->setText(QStringLiteral("1"));
        c.edit->setFocus();
        c.edit->setText(QString::fromLatin1(c.typed));
        prompter.shown.clear();
        prompter.answers = {true, true};  // an order question the corrected value raises
        DisarmReply();
        // The first press only corrects the edit and reports; nothing goes out.
        EXPECT_TRUE(sent([] { CommonForm->ButtonWrite->click(); }).isEmpty());
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.after));
        // The next press sends what the dialog now shows.
        const QByteArray payload = payloadOf(sent([] { CommonForm->ButtonWrite->click(); }));
        ASSERT_EQ(payload.size(), 42);
        EXPECT_EQ(static_cast<uint8_t>(payload[c.byte]), QString::fromLatin1(c.after).toInt());
    }
}

TEST_F(CommonFormTest, ASpeedThatDoesNotFitItsByteIsNeitherWrittenNorAdded)
{
    // Typed and pressed without leaving the edit, every question answered Yes: a
    // value the byte cannot hold is refused with the range message, whether it is
    // written at once or added as a switch point that a later write would send.
    showDialog();
    CommonForm->LabelDotFlashError = QStringLiteral("0-199");
    CommonForm->ModeSelect->setCurrentIndex(3);
    // A day and a time are chosen so that Add has a switch point to add.
    CommonForm->NapokComboBox->setCurrentIndex(1);
    CommonForm->TimePicker->setTime(QTime(6, 0));
    enum class Press { Write, Add };
    struct Case
    {
        Press press;
        QLineEdit* edit;
        const char* typed;
    };
    const Case cases[] = {
        {Press::Write, CommonForm->EditDotFlash, "300"}, {Press::Write, CommonForm->EditDotFlash, "256"},
        {Press::Write, CommonForm->EditDotFlash, "-1"},  {Press::Add, CommonForm->EditDotFlash, "300"},
        {Press::Add, CommonForm->EditSpeedMin, "256"},   {Press::Add, CommonForm->EditSpeedMax, "300"},
        {Press::Add, CommonForm->EditSpeedLimit, "-1"},  {Press::Add, CommonForm->EditSpeedFlash, "999"},
        {Press::Add, CommonForm->EditSlowDown, "256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.typed + (c.press == Press::Add ? " add" : " write"));
        // The schedule is on only for the Add cases.
        CommonForm->CheckBoxAdv->setChecked(c.press == Press::Add);
        setSpeeds("10", "90", "50", "5", "70", "60");
        c.edit->setFocus();
        c.edit->setText(QString::fromLatin1(c.typed));
        prompter.shown.clear();
        prompter.answers = {true, true, true};
        if (c.press == Press::Write)
            EXPECT_TRUE(sent([] { CommonForm->ButtonWrite->click(); }).isEmpty());
        else
            CommonForm->ButtonAddClick();
        // Only the range message is shown; no order or dot-flash question comes before it.
        EXPECT_EQ(prompter.texts(), QStringList{CommonForm->LabelDotFlashError});
        // Cell (0, 1) of the weekday grid stays empty, so no switch point was added.
        EXPECT_TRUE(CommonForm->GridWeekday->Cells(0, 1).isEmpty());
    }

    // The highest value a byte holds goes out as it is once the question is answered Yes.
    CommonForm->CheckBoxAdv->setChecked(false);
    setSpeeds("10", "90", "50", "5", "70", "255");
    prompter.shown.clear();
    // 255 fits a byte but raises one question; Yes sends it at offset 41, the dot flash.
    prompter.answers = {true};
    const QByteArray payload = payloadOf(sent([] { CommonForm->ButtonWrite->click(); }));
    ASSERT_EQ(payload.size(), 42);
    EXPECT_EQ(static_cast<uint8_t>(payload[41]), 255);
    EXPECT_EQ(prompter.shown.size(), 1u);
}

TEST_F(CommonFormTest, AWriteChecksTheEditTypedInBeforeTheOtherIntensity)
{
    showDialog();
    CommonForm->CheckBoxAdv->setChecked(false);
    setSpeeds("10", "90", "50", "5", "70", "60");
    CommonForm->EditIntensityMax->setText(QStringLiteral("100"));
    // The minimum typed above the maximum: the minimum is the one corrected, the
    // maximum the user did not touch stays without a word.
    CommonForm->EditIntensityMin->setFocus();
    CommonForm->EditIntensityMin->setText(QStringLiteral("150"));
    prompter.shown.clear();
    EXPECT_TRUE(sent([] { CommonForm->ButtonWrite->click(); }).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Min <= Max!")});
    EXPECT_EQ(CommonForm->EditIntensityMin->text(), QStringLiteral("100"));
    EXPECT_EQ(CommonForm->EditIntensityMax->text(), QStringLiteral("100"));
}

TEST_F(CommonFormTest, TheModeTableHasItsRowsAndChoosesTheMode)
{
    CommonForm->FormShow();  // neither mode offered on a sign not identified... by firmware 0
    ModeForm->FormShow();
    // Rows 17 and 18, for modes 16 and 17, stay hidden while neither mode is offered; row n holds
    // mode n − 1.
    EXPECT_TRUE(ModeForm->GridTable->isRowHidden(17));
    EXPECT_TRUE(ModeForm->GridTable->isRowHidden(18));
    EXPECT_EQ(ModeForm->GridTable->Cells(0, 13), CommonForm->GridLabelMode + QStringLiteral(" 12"));
    EXPECT_EQ(ModeForm->GridTable->Cells(5, 13), ModeForm->TSpeedLimit1 + QStringLiteral("\r\n") + ModeForm->TSpeedLimit2);
    EXPECT_EQ(ModeForm->GridTable->Cells(3, 17), ModeForm->TBlank + QStringLiteral("\r\n") + ModeForm->TVehicleSpeed);
    EXPECT_EQ(ModeForm->TSpeedLimit1, QStringLiteral("\"Speed Limit\""));

    // Firmware 5137 offers both modes on the next show.
    MainForm->Sign().SignVersionNumber = 5137;
    CommonForm->FormShow();
    ModeForm->FormShow();
    EXPECT_FALSE(ModeForm->GridTable->isRowHidden(17));
    EXPECT_FALSE(ModeForm->GridTable->isRowHidden(18));
    EXPECT_EQ(ModeForm->GridTable->Cells(0, 18),
              CommonForm->GridLabelMode + QStringLiteral(" 17\r\n") + ModeForm->GridLabelMode16Text);
    EXPECT_GT(ModeForm->height(), 0);

    ModeForm->show();
    // setCurrentCell takes the row, then the column: row 13 is mode 12.
    ModeForm->GridTable->setCurrentCell(13, 2);
    // A single click chooses the mode and keeps the table open; the double click below chooses and
    // closes it.
    ModeForm->GridTableClick();
    EXPECT_EQ(CommonForm->ModeSelect->currentIndex(), 12);
    EXPECT_TRUE(ModeForm->isVisible());
    ModeForm->GridTable->setCurrentCell(4, 1);
    ModeForm->GridTableDblClick();
    EXPECT_EQ(CommonForm->ModeSelect->currentIndex(), 3);
    EXPECT_FALSE(ModeForm->isVisible());
}

// ---- end to end against the sign emulator

class GeneralParamsEndToEnd : public EmulatorLinkFixture
{
protected:
    // A sign holding these general parameters ('a' without its code), and the
    // dialog on it, not modal, so the test goes on; the show reads the sign.
    void showOnSign(const QByteArray& general)
    {
        // The emulator starts with the value bytes written as spaced hex after "param.general".
        start(QStringLiteral("param.general = %1\n").arg(QString::fromLatin1(general.toHex(' '))));
        CommonForm->show();
    }
    QStringList codes() const
    {
        QStringList list;
        // The first byte of each payload the emulator received: its command code.
        for (const QByteArray& p : received())
            list.append(QString::fromLatin1(p.left(1)));
        return list;
    }
};

TEST_F(GeneralParamsEndToEnd, ReadThenWriteSendsBackWhatWasRead)
{
    // mid(1) drops the code byte, since the emulator holds only what follows it.
    const QByteArray general = generalReply("Kossuth u. 3", {0, 5, 95, 15, 80, 40, 60, 7, 4, 0, 250}).mid(1);
    start(QStringLiteral("param.general = %1\n").arg(QString::fromLatin1(general.toHex(' '))));
    CommonForm->show();  // not modal, so the test goes on; the show reads the sign
    // The schedule is off and the record size not known yet: 'F' asks it with the read.
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(codes(), (QStringList{"A", "F"}));
    EXPECT_EQ(CommonForm->EditIdentify->text(), QStringLiteral("Kossuth u. 3"));
    EXPECT_TRUE(CommonForm->CheckDotFlash->isChecked());
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);

    CommonForm->ButtonWriteClick();
    // The record size is known from the read: no 'F' before 'H'.
    ASSERT_TRUE(waitFor(7));
    EXPECT_EQ(codes(), (QStringList{"A", "F", "R", "H", "D", "E", "P"}));
    // The write sends 'R' with the very bytes that were read, including the dot flash of 250.
    EXPECT_EQ(received()[2], "R" + general);
    EXPECT_EQ(received()[3].size(), 46);
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_EQ(MessageForm->LabelMessage->text(), MainForm->Texts().PopupFinish);
    // The emulator's saved state holds the same bytes, in upper-case spaced hex.
    EXPECT_TRUE(emulator->saveState().contains(QStringLiteral("param.general = ") +
                                               QString::fromLatin1(general.toHex(' ').toUpper())));
}

TEST_F(GeneralParamsEndToEnd, AnUncheckedIntensityNeverReachesTheSign)
{
    const QByteArray general = generalReply("Kossuth u. 3", {0, 5, 95, 15, 80, 40, 60, 7, 4, 0, 30}).mid(1);
    showOnSign(general);
    ASSERT_TRUE(waitFor(2));
    // Typed and written without the focus leaving the edit.
    CommonForm->EditIntensityMax->setFocus();
    CommonForm->EditIntensityMax->setText(QStringLiteral("150"));
    prompter.shown.clear();
    CommonForm->ButtonWrite->click();
    // 300 ms for anything that would be sent to arrive; nothing does.
    QTest::qWait(300);
    EXPECT_EQ(codes(), (QStringList{"A", "F"}));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Max <= 100")});
    EXPECT_EQ(CommonForm->EditIntensityMax->text(), QStringLiteral("100"));

    CommonForm->ButtonWrite->click();
    ASSERT_TRUE(waitFor(7));
    EXPECT_EQ(codes(), (QStringList{"A", "F", "R", "H", "D", "E", "P"}));
    // Offset 33, intensity max, goes out as 100 after the correction.
    EXPECT_EQ(static_cast<uint8_t>(received()[2][33]), 100);
    // 95 is 5F in hex; after the write that place in the saved state holds 64, which is 100.
    EXPECT_TRUE(emulator->saveState().contains(QStringLiteral("param.general = ") +
                                               QString::fromLatin1(general.toHex(' ').toUpper()).replace(
                                                   QStringLiteral(" 5F "), QStringLiteral(" 64 "))));
}

TEST_F(GeneralParamsEndToEnd, TheIdentificationGoesBackAsItWasReadAndNoCodeGoesOutAsText)
{
    // A carriage return and a bell in the identification, and a byte behind its zero.
    const QByteArray general =
        generalReply(QByteArray("Main\rSt\a 3\0X", 12), {0, 5, 95, 15, 80, 40, 60, 7, 4, 0, 30}).mid(1);
    showOnSign(general);
    ASSERT_TRUE(waitFor(2));
    // Control bytes show as bracketed hex codes, so they survive in the edit as text.
    const QString shown = QStringLiteral("Main[0x0D]St[0x07] 3");
    EXPECT_EQ(CommonForm->EditIdentify->text(), shown);
    EXPECT_EQ(MainForm->LabelIdent->text(), shown);
    // The brackets of the codes are not the sign's characters: leaving the edit says nothing.
    prompter.shown.clear();
    // The leaving check is called directly, and the bracketed codes are not flagged as forbidden
    // characters.
    CommonForm->EditIdentifyExit();
    EXPECT_TRUE(prompter.shown.empty());

    // Typed over with a code still in it: refused, naming the field, nothing sent.
    CommonForm->EditIdentify->setText(QStringLiteral("Main[0x0D]St 4"));
    CommonForm->ButtonWriteClick();
    QTest::qWait(300);
    EXPECT_EQ(codes(), (QStringList{"A", "F"}));
    EXPECT_EQ(prompter.texts(),
              QStringList{MainForm->Texts().FieldHoldsSignCode.arg(QStringLiteral("Identification"))});

    // As shown again: the text byte for byte as it was read, zero filled: not the byte behind its zero.
    CommonForm->EditIdentify->setText(shown);
    CommonForm->ButtonWriteClick();
    ASSERT_TRUE(waitFor(7));
    EXPECT_EQ(codes(), (QStringList{"A", "F", "R", "H", "D", "E", "P"}));
    // Byte 11 of general, the one behind the zero, goes out as zero.
    EXPECT_EQ(received()[2], "R" + QByteArray(general).replace(11, 1, QByteArray(1, '\0')));

    // Typed anew without codes: as typed.
    CommonForm->EditIdentify->setText(QStringLiteral("Main St 4"));
    CommonForm->ButtonWriteClick();
    // Twelve payloads: the seven of the first write and five more, with received()[7] being the
    // second 'R'.
    ASSERT_TRUE(waitFor(12));
    // Text typed without codes is written as typed and NUL-padded to 30.
    EXPECT_EQ(received()[7].mid(1, 30), QByteArray("Main St 4").leftJustified(30, '\0'));
}

TEST_F(GeneralParamsEndToEnd, AnAuxiliaryFlashBeyondAByteNeverReachesTheSign)
{
    const QByteArray general = generalReply("Kossuth u. 3", {0, 5, 95, 15, 80, 40, 60, 7, 4, 0, 30}).mid(1);
    showOnSign(general);
    ASSERT_TRUE(waitFor(2));
    // Typed and written without leaving the edit, the range question answered Yes.
    CommonForm->EditDotFlash->setFocus();
    CommonForm->EditDotFlash->setText(QStringLiteral("300"));
    prompter.shown.clear();
    prompter.answers = {true};
    CommonForm->ButtonWrite->click();
    QTest::qWait(300);
    // 300 is refused even after Yes, so nothing beyond 'A' and 'F' was sent.
    EXPECT_EQ(codes(), (QStringList{"A", "F"}));
    EXPECT_EQ(prompter.texts(), QStringList{CommonForm->LabelDotFlashError});

    CommonForm->EditDotFlash->setText(QStringLiteral("255"));
    prompter.answers = {true};
    CommonForm->ButtonWrite->click();
    ASSERT_TRUE(waitFor(7));
    EXPECT_EQ(codes(), (QStringList{"A", "F", "R", "H", "D", "E", "P"}));
    // Offset 41, the dot flash, carries 255.
    EXPECT_EQ(static_cast<uint8_t>(received()[2][41]), 255);
}

TEST_F(GeneralParamsEndToEnd, AUnitChangeErasesOnlyWhenConfirmed)
{
    // One stored record and an 8-byte schedule row size.
    start(QStringLiteral("record.0 = 01 02\nschedule.row-size = 8\n"));
    CommonForm->show();
    ASSERT_TRUE(waitFor(2));
    // Button 1 is a different unit from the sign's.
    CommonForm->RadioUnit->Button(1)->click();

    prompter.answers = {false};
    CommonForm->ButtonWriteClick();
    EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FullEraseConfirm);
    QTest::qWait(300);
    EXPECT_EQ(codes(), (QStringList{"A", "F"}));
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 1);

    prompter.answers = {true};
    CommonForm->ButtonWriteClick();
    ASSERT_TRUE(waitFor(8));
    // After Yes, 'U' follows the usual write chain.
    EXPECT_EQ(codes(), (QStringList{"A", "F", "R", "H", "D", "E", "P", "U"}));
    // Offset 31 of 'R', the unit, is 1.
    EXPECT_EQ(received()[2][31], 1);
    EXPECT_EQ(received()[3].size(), 41);  // the 8-byte sign gets 8-byte records
    EXPECT_TRUE(emulator->waitForLog(QRegularExpression(QStringLiteral("^NOTE records erased: 1$"))));
    // Tag goes back to 0 once the change is written.
    EXPECT_EQ(CommonForm->RadioUnit->Tag, 0);
    // Asked once: the erase at the end of the chain does not ask again.
    EXPECT_EQ(prompter.texts().count(MainForm->Texts().FullEraseConfirm), 2);
}

} // namespace
