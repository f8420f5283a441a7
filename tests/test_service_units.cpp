// The computations of the service windows that need no window, and the
// windows' own checks that need no sign.
#include "link/Identification.h"
#include "link/ControllerLink.h"
#include "link/SignState.h"
#include "service/FirmwareUploadState.h"
#include "service/FlashForm.h"
#include "service/FlashTiming.h"
#include "service/FwConfig.h"
#include "service/FwServiceForm.h"
#include "service/MemoryMap.h"
#include "service/MemoryReadForm.h"
#include "support/MainWindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// Encode turns a time into a count of steps added to 0xB0 and kept in one byte. At 50 ms steps,
// 100 ms is 2 steps (0xB2), 1550 ms is 31 steps (0xCF) and -50 ms is one step below (0xAF). 4000
// ms is 80 steps, and 0xB0 + 80 = 0x100 leaves 0x00 in the byte.
TEST(FlashTiming, CodesAreStepsAboveB0)
{
    const struct
    {
        int ms, step;
        uint8_t code;
    } cases[] = {
        {100, 50, 0xB2}, {0, 50, 0xB0}, {1550, 50, 0xCF}, {-50, 50, 0xAF}, {80 * 50, 50, 0x00}, {300, 100, 0xB3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(FlashTiming::Encode(c.ms, c.step), c.code);
    }
    // Decode counts from 0xB0 as zero, so codes below it give negative times: 0xB4 is 4 steps, 200
    // ms, and 0xAF is -1 step, -50 ms.
    EXPECT_EQ(FlashTiming::Decode(0xB4, 50), 200);
    EXPECT_EQ(FlashTiming::Decode(0xAF, 50), -50);
}

// A text passes only when it reads as a plain decimal integer that is a whole multiple of the
// step. Surrounding spaces are accepted; an empty text, exponent or hex notation is not. At a 50
// ms step, 120 and 75 fail while -50 passes.
TEST(FlashTiming, OnlyWholeStepsAreValid)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {{"100", true}, {"0", true}, {"-50", true}, {"120", false}, {"75", false},
                 {"", false},   {"1e2", false}, {"0x64", false}, {" 150 ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FlashTiming::IsValid(QString::fromLatin1(c.text), 50), c.valid);
    }
    // With on 150 ms, off 100 ms and a 50 ms step the delay may go up to 4 steps; the window shows
    // the same limit at the end of AnyBadTimingRefusesTheWrite.
    EXPECT_EQ(FlashTiming::DelayStepsMax(150, 100, 50), 4);
    EXPECT_EQ(FlashTiming::DelayStepsMax(50, 50, 50), 1);
}

// Reading takes an optional 0x or 0X prefix and hex digits of either case, and stops at the first
// other character. A text with no digit gives 0, and a value too large for 32 bits, as
// 123456789abc, is held at 0xFFFFFFFF.
TEST(MemoryMap, AddressesAreReadAsHexUpToTheFirstOtherCharacter)
{
    const struct
    {
        const char* text;
        uint32_t address;
    } cases[] = {{"3f0", 0x3F0},  {"0x3F0", 0x3F0}, {"0x3f0xyz", 0x3F0}, {"xyz", 0},
                 {"", 0},         {"400", 0x400},   {"0X10", 0x10},      {"123456789abc", 0xFFFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MemoryMap::ParseAddress(QString::fromLatin1(c.text)), c.address);
    }
    // Digits of other scripts are no hex digits: the reading stops there.
    const struct
    {
        QString text;
        uint32_t address;
    } unicode[] = {{QStringLiteral("1\u0663"), 0x1},           // Arabic-Indic three
                   {QStringLiteral("\u0967\u0966"), 0},        // Devanagari one, zero
                   {QStringLiteral("2\uFF10"), 0x2},           // fullwidth zero
                   {QStringLiteral("\uFF21"), 0}};             // fullwidth A
    for (const auto& c : unicode) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(MemoryMap::ParseAddress(c.text), c.address);
    }
    // In the hex view a byte is two upper-case digits; in the character view a printable byte
    // stands as itself, zero shows as a dot and 0xE1 as á.
    EXPECT_EQ(MemoryMap::ByteText(0x0A, false), QStringLiteral("0A"));
    EXPECT_EQ(MemoryMap::ByteText('A', true), QStringLiteral("A"));
    EXPECT_EQ(MemoryMap::ByteText(0x00, true), QStringLiteral("."));
    EXPECT_EQ(MemoryMap::ByteText(0xE1, true), QStringLiteral("á"));
}

// A size of zero or less gives the none text. Otherwise the pattern gets the file name, 0x0, the
// last address in lower-case hex and the size, so 1024 bytes end at 0x3ff.
TEST(MemoryMap, ADumpsEndSaysWhatItsFileHolds)
{
    const QString holds = QStringLiteral("%1: %2-%3 (%4)");
    const QString none = QStringLiteral("none");
    const struct
    {
        qint64 bytes;
        const char* said;
    } cases[] = {{0, "none"}, {-1, "none"}, {16, "d.dmp: 0x0-0xf (16)"}, {1024, "d.dmp: 0x0-0x3ff (1024)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(MemoryMap::DumpContentText(holds, none, QStringLiteral("d.dmp"), c.bytes), QLatin1String(c.said));
    }
}

// 'R' goes before the 41 reported bytes, giving 42, so each reported byte moves up by one. The
// byte at reported offset 30 is replaced by the unit, 1 for 'M' and 0 for 'K', while bytes 39 and
// 40 pass unchanged to 40 and 41.
TEST(FwConfig, TheRadarCollectorsParametersKeepTheSignsScheduleSwitch)
{
    QByteArray reported(41, '\0');
    reported.replace(0, 4, "ROAD");
    reported[30] = 0;
    reported[39] = 1;  // schedules on
    reported[40] = 7;
    const QByteArray mph = FwConfig::GeneralParamsWithUnit(reported, 'M');
    ASSERT_EQ(mph.size(), 42);
    EXPECT_EQ(mph[0], 'R');
    EXPECT_EQ(mph.mid(1, 4), QByteArray("ROAD"));
    EXPECT_EQ(mph[31], 1);
    EXPECT_EQ(mph[40], 1);
    EXPECT_EQ(mph[41], 7);
    EXPECT_EQ(FwConfig::GeneralParamsWithUnit(reported, 'K')[31], 0);
    // SplitList breaks at each semicolon and drops empty pieces, so leading, doubled and trailing
    // separators leave only S and H.
    EXPECT_EQ(FwConfig::SplitList(QStringLiteral(";S;;H;")), (QStringList{"S", "H"}));
}

class ServiceWindows : public MainWindowFixture
{
};

TEST_F(ServiceWindows, TheDstHintsNameTheRulesAsTheIdentificationDoes)
{
    // 'U' decodes as North America and 'N' as Eastern Europe.
    QComboBox* tz = FwServiceForm->Combo[3];
    const struct
    {
        const char* code;
        const char* hint;
    } cases[] = {{"-", "No DST"}, {"E", "EU"}, {"W", "WestEU"}, {"U", "US"}, {"N", "EastEU"}, {"X", "Mexico"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        FwServiceForm->ShowParamValue(tz, static_cast<uint8_t>(c.code[0]), true, FwServiceForm->Edit[3]);
        EXPECT_EQ(tz->toolTip(), QString::fromLatin1(c.hint));
    }
    EXPECT_EQ(tz->itemText(tz->count() - 1), QStringLiteral("Other"));
}

TEST_F(ServiceWindows, AWriteBeforeAnyReadIsRefused)
{
    // Only the mask is set, with no read having filled the form. The write must stop at the input
    // check: it shows InputErrorText alone, awaits no acknowledgement and sends nothing.
    MainForm->Sign().ParameterisedMask = P_DC;
    FwServiceForm->FWCWriteClick();
    EXPECT_EQ(prompter.texts(), QStringList{FwServiceForm->InputErrorText});
    EXPECT_FALSE(MainForm->Link().Exchange().OnAck);
    EXPECT_TRUE(port.written().isEmpty());
}

TEST_F(ServiceWindows, AnyBadTimingRefusesTheWrite)
{
    // ResetControls brings the edits and sliders to their starting state before any text is set.
    FlashForm->ResetControls();
    const struct
    {
        const char* on;
        const char* off;
        const char* delay;
        // The edit holding the bad value; once all texts are set it must carry the Tag property 1.
        QLineEdit* TFlashForm::*focus;
    } cases[] = {
        {"120", "100", "0", &TFlashForm::FlashOnEdit},
        {"100", "75", "0", &TFlashForm::FlashOffEdit},
        {"100", "100", "30", &TFlashForm::FlashDiffEdit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        // Cleared in each case so the prompt check sees only this case's message.
        prompter.shown.clear();
        // The bad edit first, then the good ones: the error stays.
        FlashForm->FlashDiffEdit->setText(QString::fromLatin1(c.delay));
        FlashForm->FlashOffEdit->setText(QString::fromLatin1(c.off));
        FlashForm->FlashOnEdit->setText(QString::fromLatin1(c.on));
        // Setting the same on text a second time must leave TimingError as it was.
        FlashForm->FlashOnEdit->setText(QString::fromLatin1(c.on));
        EXPECT_TRUE(FlashForm->TimingError);
        EXPECT_EQ((FlashForm->*c.focus)->property("Tag").toInt(), 1);
        // With TimingError set, the write shows only the timing message and sends no bytes.
        FlashForm->FlashWriteButtonClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Timing parameters are incorrect.")});
        EXPECT_TRUE(port.written().isEmpty());
    }
    // Valid texts clear the error. 150 ms is 3 steps of 50 on the on slider, and on 150 with off
    // 100 allow a delay of up to 4 steps, as DelayStepsMax gives.
    FlashForm->FlashDiffEdit->setText(QStringLiteral("0"));
    FlashForm->FlashOffEdit->setText(QStringLiteral("100"));
    FlashForm->FlashOnEdit->setText(QStringLiteral("150"));
    EXPECT_FALSE(FlashForm->TimingError);
    EXPECT_EQ(FlashForm->FlashTimingTabOn->value(), 3);
    EXPECT_EQ(FlashForm->FlashTimingTabDiff->maximum(), 4);
}

TEST_F(ServiceWindows, TimesBeyondTheTrackBarsAreShownAsTheSignHoldsThem)
{
    // Written back untouched, they must stay what they were.
    FlashForm->ResetControls();
    // At 50 ms steps, 0xF0 is 64 steps above 0xB0, 3200 ms, and 0xA0 is 16 steps below it, -800
    // ms.
    const uint8_t block[18] = {0x20, 0x02, 0xF0, 0xB2, 0xA0};
    FlashForm->TimingRead(block, 18);
    EXPECT_EQ(FlashForm->FlashOnEdit->text(), QStringLiteral("3200"));
    // The slider stands at 31 while the edit and FlashOnMs keep 3200, so encoding again gives back
    // 0xF0 and 0xA0.
    EXPECT_EQ(FlashForm->FlashTimingTabOn->value(), 31);
    EXPECT_EQ(FlashForm->FlashOnMs, 3200);
    EXPECT_EQ(FlashForm->FlashDiffEdit->text(), QStringLiteral("-800"));
    EXPECT_FALSE(FlashForm->TimingError);
    EXPECT_EQ(FlashTiming::Encode(FlashForm->FlashOnMs, FlashForm->FlashStepMs), 0xF0);
    EXPECT_EQ(FlashTiming::Encode(FlashForm->FlashDelayMs, FlashForm->FlashStepMs), 0xA0);
}

TEST_F(ServiceWindows, TheMemoryWindowShowsABlockInBothViews)
{
    // The first two bytes are the address, low byte first, so 0x10, 0x00 is 0x10. The 16 bytes
    // after them fill four rows labelled every 4 addresses, and EditD[0] holds the third byte, 'H'
    // as 48.
    uint8_t block[18] = {0x10, 0x00, 'H', 'i', 0x00, 0xFF};
    MemoryReadForm->ShowReadData(block, 18);
    EXPECT_EQ(MemoryReadForm->EditKezdoCim->text(), QStringLiteral("0x10"));
    QStringList rows;
    for (QLabel* label : MemoryReadForm->LabelR)
        rows.append(label->text());
    EXPECT_EQ(rows, (QStringList{"0x10", "0x14", "0x18", "0x1c"}));
    EXPECT_EQ(MemoryReadForm->EditD[0]->text(), QStringLiteral("48"));
    EXPECT_EQ(MemoryReadForm->EditD[3]->text(), QStringLiteral("FF"));

    // The character view shows the same bytes as text and disables the edits, leaving ShownBlock
    // as read.
    MemoryReadForm->RadioMemoryAscii->setChecked(true);
    MemoryReadForm->RadioMemoryClick();
    EXPECT_EQ(MemoryReadForm->EditD[0]->text(), QStringLiteral("H"));
    EXPECT_EQ(MemoryReadForm->EditD[1]->text(), QStringLiteral("i"));
    EXPECT_FALSE(MemoryReadForm->EditD[0]->isEnabled());
    EXPECT_EQ(MemoryReadForm->ShownBlock[2], 'H') << "the character view changes no byte";

    // Back in hex the edits take input again, while the write button stays hidden.
    MemoryReadForm->RadioMemoryHex->setChecked(true);
    MemoryReadForm->RadioMemoryClick();
    EXPECT_EQ(MemoryReadForm->EditD[1]->text(), QStringLiteral("69"));
    EXPECT_TRUE(MemoryReadForm->EditD[1]->isEnabled());
    EXPECT_FALSE(MemoryReadForm->ButtonWrite->isVisible());
}

TEST_F(ServiceWindows, AnAddressPastTheMemoryIsRefused)
{
    // The text is read as hex, so this is address 0x400; reading it shows InvalidAddressText alone
    // and sends nothing.
    MemoryReadForm->EditKezdoCim->setText(QStringLiteral("400"));
    MemoryReadForm->ButtonReadClick();
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MemoryReadForm->InvalidAddressText});
    EXPECT_TRUE(port.written().isEmpty());
}

} // namespace

namespace {

TEST_F(ServiceWindows, NoNewFirmwareIsLoadedWhileAnUploadRuns)
{
    // While an upload is marked as running, the menu must open no file dialog, though a file name
    // is queued, and the 64 KiB image of 0x11 must stay.
    MainForm->Firmware().FirmwareUploadActive = true;
    MainForm->Firmware().FirmwareImage = QByteArray(65536, '\x11');
    prompter.fileNames.push_back(QStringLiteral("/nonexistent/fw.bin"));
    MainForm->MenuFirmUpdateClick();
    EXPECT_TRUE(prompter.fileDialogs.isEmpty());
    EXPECT_EQ(MainForm->Firmware().FirmwareImage, QByteArray(65536, '\x11'));
    EXPECT_TRUE(port.written().isEmpty());
    MainForm->Firmware().FirmwareUploadActive = false;
}

TEST_F(ServiceWindows, TheRadarImageChangesOnlyForAWholeFileReadWhileNoUploadRuns)
{
    MainForm->Firmware().RadarFirmwareImage.fill(0x11);
    // True while every byte of the radar image still holds the 0x11 fill.
    const auto imageKept = [] {
        return std::all_of(MainForm->Firmware().RadarFirmwareImage.begin(), MainForm->Firmware().RadarFirmwareImage.end(),
                           [](uint8_t b) { return b == 0x11; });
    };
    // With RadarFirmwareMode set, the radar firmware menu must open no dialog.
    MainForm->Firmware().RadarFirmwareMode = true;
    prompter.fileNames = {QStringLiteral("/nonexistent/radar.frm")};
    MainForm->MenuRazovudFirmwareClick();
    EXPECT_TRUE(prompter.fileDialogs.isEmpty()) << "refused while an upload runs";
    EXPECT_TRUE(imageKept());

    // A file refused by the reader leaves the image as it was.
    MainForm->Firmware().RadarFirmwareMode = false;
    prompter.fileNames = {QStringLiteral("/nonexistent/radar.frm")};
    MainForm->MenuRazovudFirmwareClick();
    // The dialog opens once and gives a path that does not exist, so the read fails and image,
    // mode and port stay untouched.
    EXPECT_EQ(prompter.fileDialogs.size(), 1);
    EXPECT_TRUE(imageKept());
    EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
    EXPECT_TRUE(port.written().isEmpty());
}

} // namespace
