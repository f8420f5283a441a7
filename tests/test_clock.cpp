// The sign's clock: BCD, the clock blocks, the clock settings in sign memory,
// the time zone of the PC, the clock window and the time offset window.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "config/ClockCodec.h"
#include "config/TimeForm.h"
#include "config/TimeOffsetForm.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "link/ReplyPayload.h"
#include "shell/MessageForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorWindows.h"
#include "support/MainWindowFixture.h"
#include "support/PinnedTimeZone.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <ctime>

#include <vector>

namespace {

using namespace ClockCodec;
using Direction = EmulatorProcess::Direction;

// Tests the sign's clock handling at three levels: the pure codec (packed BCD, the '{' and 'J'
// clock writes, the 'i' clock reply, the weekday, the eight-byte clock settings block read from
// address 104, and the hours derived from the PC's zone bias); the clock and time-offset windows
// against a scripted port; and end-to-end runs against an emulator process. In the window tests
// each reply is queued on the port and handled by one receive tick. The replies are fed in the
// order the window asks for them: show sends 'I', the 'i' reply triggers the '[' settings read,
// and the ']' reply fills the zone fields. A write sends '{' or 'J', and its '}' may trigger the
// '(' zone write acknowledged by ')'. The windows, the main form, the message form and the
// prompter that records shown messages are shared by all tests. The bytes helper turns an int list
// into a byte vector, keeping only the low eight bits of each value.
std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(ClockCodec, PackedBcdBothWays)
{
    const struct
    {
        int value;
        uint8_t bcd;
    } pairs[] = {{0, 0x00}, {7, 0x07}, {9, 0x09}, {10, 0x10}, {59, 0x59}, {99, 0x99}};
    // Each decimal digit takes one nibble, so 59 packs as 0x59, and the pair must convert both
    // ways.
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.value);
        EXPECT_EQ(ToBcd(p.value), p.bcd);
        EXPECT_EQ(FromBcd(p.bcd), p.value);
    }
    // A nibble above 9 in either place makes the byte unreadable: 0xA0 and 0xA1 fail on the high
    // nibble, 0x1A and 0x9F on the low one.
    for (uint8_t notBcd : {0x0A, 0xA0, 0xFF, 0x1A, 0xA1, 0x9F}) {
        SCOPED_TRACE(notBcd);
        EXPECT_EQ(FromBcd(notBcd), -1);
    }
    // Outside 0..99 there is no BCD: the empty marker, never a byte that reads
    // as another value (the unreadable -1 of a grid cell goes back as empty).
    for (int outside : {-1, -5, -128, -200, 100, 127, 128, 226, 255, 256, 300, 0x7FFFFFFF}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(ToBcd(outside), 0xFF);
    }
    // The window's own static converters must agree with the codec: 24 gives 0x24 and 0x31 gives
    // 31.
    EXPECT_EQ(TTimeForm::ToBcd(24), 0x24);
    EXPECT_EQ(TTimeForm::FromBcd(0x31), 31);
}

TEST(ClockCodec, ClockWritesWithAndWithoutSeconds)
{
    // 2024-03-10 is a Sunday.
    const ClockBlock sunday = ClockBlock::At(2024, 3, 10, 14, 5, 9);
    // The '{' form carries seconds and ends with the weekday, Sunday being 0, for eight bytes. The
    // 'J' form drops the seconds and is seven bytes long.
    EXPECT_EQ(sunday.Encode(true), bytes({'{', 0x24, 0x03, 0x10, 0x14, 0x05, 0x09, 0x00}));
    EXPECT_EQ(sunday.Encode(false), bytes({'J', 0x24, 0x03, 0x10, 0x14, 0x05, 0x00}));
    // 2024-03-09 is a Saturday, so the weekday byte is 6. The year byte is the year minus 2000, in
    // BCD.
    EXPECT_EQ(ClockBlock::At(2024, 3, 9, 23, 59, 59).Encode(true), bytes({'{', 0x24, 0x03, 0x09, 0x23, 0x59, 0x59, 6}));
    // 2000-01-03 is a Monday (weekday 1), and the year 2000 packs as 0x00.
    EXPECT_EQ(ClockBlock::At(2000, 1, 3, 0, 0, 0).Encode(false), bytes({'J', 0x00, 0x01, 0x03, 0x00, 0x00, 1}));
    // 2099 is the last year whose offset from 2000 fits in two BCD digits.
    EXPECT_EQ(ClockBlock::At(2099, 12, 31, 8, 30, 0).Encode(false)[1], 0x99);
    // Beyond 2099 the year has no BCD: 2128 must not go out as 0x38, which the
    // sign reads as 2038.
    EXPECT_EQ(ClockBlock::At(2128, 1, 1, 0, 0, 0).Encode(false)[1], 0xFF);
}

TEST(ClockCodec, TheWeekdayIsTheIsoDayWithSundayAsZero)
{
    // Every day from late 1999 to early 2032 is checked. QDate numbers Monday 1 to Sunday 7, so %
    // 7 maps only Sunday to 0. ASSERT stops at the first wrong day instead of reporting thousands.
    for (QDate date(1999, 12, 20); date <= QDate(2032, 3, 5); date = date.addDays(1)) {
        const int expected = date.dayOfWeek() % 7;
        ASSERT_EQ(SignWeekday(date.year(), date.month(), date.day()), expected) << date.toString(Qt::ISODate).toStdString();
    }
}

TEST(ClockCodec, ClockReplyDecodesOnlyARealDateAndTime)
{
    // 0x24 0x02 0x29 is 29 February 2024, a leap year. The last byte, 0x04, matches the weekday of
    // that Thursday and is not read as seconds, so Second stays 0.
    const auto good = bytes({'i', 0x24, 0x02, 0x29, 0x23, 0x59, 0x04});
    const auto read = ClockBlock::DecodeReply(good.data(), good.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Year, 2024);
    EXPECT_EQ(read->Month, 2);
    EXPECT_EQ(read->Day, 29);
    EXPECT_EQ(read->Hour, 23);
    EXPECT_EQ(read->Minute, 59);
    EXPECT_EQ(read->Second, 0);

    const struct
    {
        const char* what;
        std::vector<uint8_t> reply;
    } bad[] = {
        {"year not BCD", bytes({'i', 0xAA, 0x03, 0x10, 0x14, 0x05, 0x00})},
        {"year nibble above 9", bytes({'i', 0x2A, 0x03, 0x10, 0x14, 0x05, 0x00})},
        {"month 13", bytes({'i', 0x24, 0x13, 0x10, 0x14, 0x05, 0x00})},
        {"month 0", bytes({'i', 0x24, 0x00, 0x10, 0x14, 0x05, 0x00})},
        {"29 February of a common year", bytes({'i', 0x23, 0x02, 0x29, 0x14, 0x05, 0x00})},
        {"31 April", bytes({'i', 0x24, 0x04, 0x31, 0x14, 0x05, 0x00})},
        {"hour 24", bytes({'i', 0x24, 0x03, 0x10, 0x24, 0x05, 0x00})},
        {"minute 60", bytes({'i', 0x24, 0x03, 0x10, 0x14, 0x60, 0x00})},
        {"empty clock", bytes({'i', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"too short", bytes({'i', 0x24, 0x03, 0x10, 0x14})},
    };
    // Each bad reply must decode to nothing. The cases are a non-BCD nibble, a month or day
    // outside the calendar, an hour or minute past its range, the all-0xFF empty clock, and a
    // reply with only four data bytes.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ClockBlock::DecodeReply(c.reply.data(), c.reply.size()));
    }
}

TEST(ClockCodec, StoredTimeZoneBytesAsTheWindowShowsThem)
{
    const struct
    {
        uint8_t dst;
        uint8_t hours;
        bool dstOn;
        const char* text;
    } cases[] = {
        {0xB0, 0xB3, true, "+3"}, {0xAF, 0xAD, false, "-3"}, {0x00, 0xB0, true, "0"},
        {0xB1, 0xBC, true, "+12"}, {0xAF, 0xA4, false, "-12"}, {0xFF, 0x00, true, "-176"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The block starts with 104 and 0, then the data. The DST byte is data offset 2 (address
        // 106) and the hours byte is offset 7 (address 111).
        const auto block = bytes({104, 0, 1, 2, c.dst, 3, 4, 5, 6, c.hours, 9, 9, 9, 9, 9, 9, 9, 9});
        const auto settings = ClockSettingsBlock::FromMemoryBlock(block.data(), block.size());
        ASSERT_TRUE(settings);
        // DST reads as off only for 0xAF among these cases, so 0x00, 0xB1 and 0xFF all count as
        // on.
        EXPECT_EQ(settings->DstOn(), c.dstOn);
        // Hours are the byte minus 0xB0: 0xB3 gives +3 and 0xAD gives -3. A raw 0x00 gives -176,
        // shown as it stands. Positive hours get a plus sign, and zero gets no sign.
        EXPECT_EQ(TimezoneText(settings->TimezoneHours()), c.text);
    }
    // Only the block of 104, and only whole.
    const auto other = bytes({106, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    // A block of another address is rejected, as is a 104 block holding only seven data bytes.
    EXPECT_FALSE(ClockSettingsBlock::FromMemoryBlock(other.data(), other.size()));
    const auto shortBlock = bytes({104, 0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_FALSE(ClockSettingsBlock::FromMemoryBlock(shortBlock.data(), shortBlock.size()));
}

TEST(ClockCodec, PatchingTheTimeZoneKeepsEveryOtherByte)
{
    const auto block = bytes({104, 0, 0x11, 0x22, 0xAF, 0x33, 0x44, 0x55, 0xB1, 0xB2});
    ClockSettingsBlock settings = *ClockSettingsBlock::FromMemoryBlock(block.data(), block.size());
    // -1 stores 0xB0 - 1 = 0xAF at offset 7. Setting DST on stores 0xB0 at offset 2, and the six
    // other bytes stay as they were read.
    settings.SetTimezoneHours(-1);
    settings.SetDst(true);
    EXPECT_EQ(std::vector<uint8_t>(settings.Bytes().begin(), settings.Bytes().end()),
              bytes({0x11, 0x22, 0xB0, 0x33, 0x44, 0x55, 0xB1, 0xAF}));
    settings.SetDst(false);
    settings.SetTimezoneHours(100);  // no range: the byte takes what fits
    EXPECT_EQ(settings.Bytes()[2], 0xAF);
    // 100 + 0xB0 = 276, and & 0xFF leaves 0x14.
    EXPECT_EQ(settings.Bytes()[7], (100 + 0xB0) & 0xFF);
}

TEST(ClockCodec, ModemTimeSyncByteIsOffOnlyAt0xB0)
{
    for (const uint8_t stored : {0xB0, 0xB1, 0x00, 0xAF, 0xFF}) {
        const auto block = bytes({104, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, stored, 0x77});
        ClockSettingsBlock settings = *ClockSettingsBlock::FromMemoryBlock(block.data(), block.size());
        // Time sync is off only when byte 110 (data offset 6) is exactly 0xB0. Setting it writes
        // 0xB1 or 0xB0 and leaves every other byte alone.
        EXPECT_EQ(settings.TimeSyncOn(), stored != 0xB0) << int(stored);
        settings.SetTimeSync(true);
        EXPECT_EQ(std::vector<uint8_t>(settings.Bytes().begin(), settings.Bytes().end()),
                  bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xB1, 0x77}));
        settings.SetTimeSync(false);
        EXPECT_EQ(settings.Bytes()[6], 0xB0);
    }
}

TEST(TimeZoneOfThePc, TheZoneByteFollowsTheStandardBiasTruncatedTowardZero)
{
    // The bias is what is added to local time to give UTC; summer time does not count.
    const struct
    {
        const char* zone;
        int bias;
        uint8_t byte;
    } cases[] = {
        {"Europe/Budapest", -60, 0xAF},    // east of Greenwich
        {"America/New_York", 300, 0xB5},   // west
        {"Asia/Kolkata", -330, 0xAB},      // half an hour: -5.5 gives -5
        {"America/St_Johns", 210, 0xB3},   // west, half an hour: 3.5 gives 3
        {"UTC", 0, 0xB0},
    };
    // Pinned to a July noon so that summer time is in force; the expected biases still use
    // standard time, e.g. Budapest -60 rather than -120.
    FakeClock summer(QDateTime(QDate(2024, 7, 1), QTime(12, 0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const PinnedTimeZone pinned(c.zone);
        EXPECT_EQ(TTimeForm::PcTimezoneBiasMinutes(), c.bias);
        ClockSettingsBlock settings({});
        // Hours come from the bias divided by 60, truncated toward zero. -330 gives -5, stored as
        // 0xB0 - 5 = 0xAB; 210 gives 3, stored as 0xB3. West of Greenwich is positive.
        settings.SetTimezoneHours(TimezoneHoursFromBias(TTimeForm::PcTimezoneBiasMinutes()));
        EXPECT_EQ(settings.Bytes()[7], c.byte);
    }
}

// ---- the windows with a scripted line

class ClockWindowTest : public MainWindowFixture
{
protected:
    // Every window test starts at firmware 5.137, which is at or above the 5.135 gate for reading
    // and writing the time zone.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        setFirmware(5, 137);
    }
    void TearDown() override
    {
        // Both windows are hidden so the next test starts with them closed; hiding the clock
        // window also stops its PC clock timer.
        TimeForm->hide();
        TimeOffsetForm->hide();
        MainWindowFixture::TearDown();
    }
    static void setFirmware(int major, int minor)
    {
        // All three version fields are set together, so the combined number always matches the
        // major and minor parts.
        MainForm->Sign().SignVersionMajor = major;
        MainForm->Sign().SignVersionMinor = minor;
        MainForm->Sign().SignVersionNumber = VersionGates::combinedNumber(major, minor);
    }
    // The reply frame as the sign sends it, handled by one receive tick.
    void reply(const QByteArray& payload)
    {
        // The frame gets a trailing newline, and one receive tick handles it at once, before the
        // next statement runs.
        port.queueRead(*buildControllerFrame(payload) + '\n');
        MainForm->RxTimerTimer();
    }
    QByteArray lastPayload() const
    {
        QByteArray payload;
        // With no writes, value(-1) yields an empty frame, so the payload comes back empty.
        const QByteArray frame = port.writes().value(port.writes().size() - 1);
        parseControllerFrame(frame.left(frame.size()), payload);
        return payload;
    }
    int writeCount() const { return static_cast<int>(port.writes().size()); }
    // The log without the link's note of dropped replies: what the clock's own handlers wrote.
    QString clockLog() const
    {
        // Removes every whole line holding the note, so two logs can be compared whatever the link
        // dropped in between.
        static const QRegularExpression droppedNote(QStringLiteral("[^\n]*Unawaited replies dropped[^\n]*\n"));
        return log().remove(droppedNote);
    }
};

TEST_F(ClockWindowTest, ShowingReadsTheClockAndThenTheClockSettings)
{
    TimeForm->show();
    // Showing the window sends the 'I' clock read at once and awaits 'i' for 1000 ms. The
    // no-seconds note stays hidden at 5.137.
    EXPECT_EQ(lastPayload(), QByteArray("I"));
    EXPECT_EQ(AwaitedReply(), 'i');
    EXPECT_EQ(ReplyInterval(), 1000);
    EXPECT_FALSE(TimeForm->LabelNincsMpUzenet->isVisible());
    EXPECT_TRUE(TimeForm->PcIdoTimer.Enabled());

    reply(QByteArray("i\x24\x03\x10\x14\x05\x00", 7));
    EXPECT_EQ(TimeForm->DatePicker->date(), QDate(2024, 3, 10));
    EXPECT_EQ(TimeForm->TimePicker->time(), QTime(14, 5));
    // The clock reply fills the pickers without switching to a manual date, and it triggers the
    // '[' read of block 104.
    EXPECT_TRUE(TimeForm->RadioPcDatum->isChecked());  // filling the pickers is no choice of the user
    EXPECT_EQ(lastPayload(), QByteArray("[\x68\x00", 3));

    // Settings data 00 00 AF 00 00 00 B0 B3: 0xAF at offset 2 is DST off, and 0xB3 is +3.
    reply(QByteArray("]\x68\x00\x00\x00\xAF\x00\x00\x00\xB0\xB3", 11));
    EXPECT_TRUE(TimeForm->TimezoneBlockValid);
    EXPECT_EQ(TimeForm->EditTimezone->text(), QStringLiteral("+3"));
    EXPECT_FALSE(TimeForm->CheckBoxDST->isChecked());
    EXPECT_TRUE(TimeForm->EditTimezone->isEnabled());
    // OnBlock cleared means the block exchange is over, and no message was shown.
    EXPECT_FALSE(MainForm->Link().Exchange().OnBlock);
    EXPECT_TRUE(prompter.shown.empty());

    TimeForm->hide();
    EXPECT_FALSE(TimeForm->PcIdoTimer.Enabled());
}

TEST_F(ClockWindowTest, TheMenuOpensTheWindowModallyAndThePcClockRuns)
{
    // The edit shows the fixture's PC time to the second, while the pickers show minutes only.
    EXPECT_EQ(TimeForm->TimePicker->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(TimeForm->DatePicker->displayFormat(), QStringLiteral("yyyy.MM.dd"));
    EXPECT_EQ(TimeForm->EditPcDatum->text(), QStringLiteral("2017.10.03 09:05:07"));
    QWidget* opened = nullptr;
    bool openFlag = false;
    // MenuTimeClick blocks in the modal loop, so this zero-delay timer runs inside it. It records
    // the window, moves the PC clock on 2 s, refreshes the field and closes the window.
    QTimer::singleShot(0, [&] {
        opened = QApplication::activeModalWidget();
        openFlag = MainForm->Connection().ClockFormOpen;
        clock.current = clock.current.addSecs(2);
        TimeForm->EditPcDatum->setSelection(2, 3);
        TimeForm->PcIdoFrissites();
        TimeForm->ButtonCloseClick();
    });
    MainForm->MenuTimeClick();
    EXPECT_EQ(opened, TimeForm);
    EXPECT_TRUE(openFlag);
    // The open flag is set only while the window is up, and closing stops the PC clock timer.
    EXPECT_FALSE(MainForm->Connection().ClockFormOpen);
    EXPECT_FALSE(TimeForm->PcIdoTimer.Enabled());
    EXPECT_EQ(TimeForm->EditPcDatum->text(), QStringLiteral("2017.10.03 09:05:09"));
    // The refresh replaced the text from 07 to 09 seconds but kept the user's selection of three
    // characters from position 2.
    EXPECT_EQ(TimeForm->EditPcDatum->selectionStart(), 2);
    EXPECT_EQ(TimeForm->EditPcDatum->selectedText().size(), 3);
}

TEST_F(ClockWindowTest, TheTimeOffsetMenuItemAsksForExtendedFirmware)
{
    // Firmware 2.107 is refused with a message, while 2.108 opens the window, and closing it
    // through its button ends with Accepted.
    setFirmware(2, 107);
    MainForm->MenuTimeOffsetClick();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().TimeOffsetNotSupported});
    setFirmware(2, 108);
    QWidget* opened = nullptr;
    QTimer::singleShot(0, [&] {
        opened = QApplication::activeModalWidget();
        TimeOffsetForm->TOCloseBtnClick();
    });
    MainForm->MenuTimeOffsetClick();
    EXPECT_EQ(opened, TimeOffsetForm);
    EXPECT_EQ(TimeOffsetForm->result(), QDialog::Accepted);
}

TEST_F(ClockWindowTest, AClockWriteThatTimedOutIsOver)
{
    TimeForm->show();
    reply(QByteArray("i\x24\x03\x10\x14\x05\x00", 7));
    reply(QByteArray("]\x68\x00\x00\x00\xB0\x00\x00\x00\xB0\xB2", 11));
    // The write sends '{' and awaits '}'; letting it time out ends the write and drops the read
    // zone block.
    TimeForm->ButtonWriteClick();
    ASSERT_EQ(AwaitedReply(), '}');
    MainForm->TimeOutTimer();
    EXPECT_FALSE(TimeForm->TimezoneBlockValid);
    EXPECT_TRUE(log().endsWith(QStringLiteral("Time zone set timeout.\r\n")));
    const int writes = writeCount();
    // A late '}' starts no zone write and adds no line of the clock's own.
    reply(QByteArray("}"));
    EXPECT_EQ(writeCount(), writes);
    EXPECT_TRUE(clockLog().endsWith(QStringLiteral("Time zone set timeout.\r\n")));
}

TEST_F(ClockWindowTest, ABadClockIsReportedAfterTheTickAndThePickersShowThePcTime)
{
    TimeForm->show();
    MessageForm->hide();
    // Year byte 0xAA is not BCD. The log lists the raw bytes in hex without leading zeros, so 0x03
    // shows as 3.
    reply(QByteArray("i\xAA\x03\x10\x14\x05\x00", 7));
    EXPECT_TRUE(prompter.shown.empty());  // not inside the tick
    EXPECT_TRUE(log().endsWith(QStringLiteral("Internal clock error: AA 3 10 14 5 0\r\n")));
    // On a bad clock the pickers fall back to the PC time.
    EXPECT_EQ(TimeForm->DatePicker->date(), clock.current.date());
    EXPECT_EQ(TimeForm->TimePicker->time().minute(), clock.current.time().minute());
    // The clock settings are read all the same.
    EXPECT_EQ(lastPayload(), QByteArray("[\x68\x00", 3));
    // The error message comes after the tick has returned, so the test waits up to two seconds for
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.shown.empty(); }, 2000));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DateConvError});
}

TEST_F(ClockWindowTest, BelowFirmware5135TheTimeZoneIsNeitherReadNorWritten)
{
    // At 5.134 the clock reply is not followed by '[', so the last payload is still the 'I' read,
    // and the zone fields stay disabled and empty.
    setFirmware(5, 134);
    TimeForm->show();
    reply(QByteArray("i\x24\x03\x10\x14\x05\x00", 7));
    EXPECT_EQ(lastPayload(), QByteArray("I"));
    EXPECT_FALSE(TimeForm->EditTimezone->isEnabled());
    EXPECT_FALSE(TimeForm->CheckBoxDST->isEnabled());
    EXPECT_TRUE(TimeForm->EditTimezone->text().isEmpty());
    EXPECT_FALSE(TimeForm->TimezoneBlockValid);
    TimeForm->ButtonWriteClick();
    reply(QByteArray("}"));
    // The write sends only the clock; its '}' ends with "Time set." and no zone write.
    EXPECT_EQ(lastPayload().left(1), QByteArray("{"));
    EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));
}

TEST_F(ClockWindowTest, AManualDateGoesWithSecondZeroAndTheTypedZone)
{
    TimeForm->show();
    reply(QByteArray("i\x24\x03\x10\x14\x05\x00", 7));
    // Settings data 00 01 02 AF 03 04 05 B1 B2 gives the bytes that the zone write must carry
    // through unchanged.
    reply(QByteArray("]\x68\x00\x01\x02\xAF\x03\x04\x05\xB1\xB2", 11));
    TimeForm->DatePicker->setDate(QDate(2024, 3, 9));
    // Setting the date picker switches the window to the manual date.
    EXPECT_TRUE(TimeForm->RadioKeziDatum->isChecked());
    TimeForm->TimePicker->setTime(QTime(23, 58));
    TimeForm->EditTimezone->setText(QStringLiteral("-1"));
    TimeForm->CheckBoxDST->setChecked(true);
    TimeForm->ButtonWriteClick();
    // Manual time goes out with second 0 and weekday 6 for Saturday 2024-03-09.
    EXPECT_EQ(lastPayload(), QByteArray("{\x24\x03\x09\x23\x58\x00\x06", 8));
    reply(QByteArray("}"));
    // The '}' triggers '(' 104 0 with a count of 8. DST on gives 0xB0 at offset 2 and -1 gives
    // 0xAF at offset 7; the other six bytes are the ones read.
    EXPECT_EQ(lastPayload(), QByteArray("(\x68\x00\x08\x01\x02\xB0\x03\x04\x05\xB1\xAF", 12));
    reply(QByteArray(")"));
    // The acknowledge names no write: taken once the line is quiet.
    ASSERT_TRUE(WaitForQuietLine());
    EXPECT_TRUE(log().contains(QStringLiteral("Time zone set.\r\n")));
    // Both messages appear, with "Time set." written last.
    EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));
    EXPECT_FALSE(MainForm->Link().Exchange().OnAck);
}

TEST_F(ClockWindowTest, AWriteBeforeTheClockSettingsCameSetsTheClockOnly)
{
    TimeForm->show();
    TimeForm->EditTimezone->setEnabled(true);
    TimeForm->EditTimezone->setText(QStringLiteral("+4"));
    // While the read awaits its answer the write is refused: it would end the read.
    const int reads = writeCount();
    // The read is still awaiting 'i', so the write is refused with the busy-line message and sends
    // nothing.
    TimeForm->ButtonWriteClick();
    EXPECT_EQ(writeCount(), reads);
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().LineBusyExchange});
    // The sign never answers it.
    MainForm->Link().ReplyTimedOut();
    TimeForm->ButtonWriteClick();
    EXPECT_FALSE(TimeForm->EditTimezone->isEnabled());
    EXPECT_TRUE(TimeForm->EditTimezone->text().isEmpty());
    EXPECT_FALSE(TimeForm->TimezoneWritePending);
    const int writes = writeCount();
    reply(QByteArray("}"));
    EXPECT_EQ(writeCount(), writes);
}

TEST_F(ClockWindowTest, RepliesGoByTheWriteThatCausedThem)
{
    // The window's write with the time zone, while a timeout in between cleared ClockFormOpen.
    MainForm->Connection().ClockFormOpen = true;
    TimeForm->show();
    reply(QByteArray("i\x24\x03\x10\x14\x05\x00", 7));
    reply(QByteArray("]\x68\x00\x00\x00\xB0\x00\x00\x00\xB0\xB2", 11));
    TimeForm->ButtonReadClick();
    MainForm->TimeOutTimer();
    EXPECT_FALSE(MainForm->Connection().ClockFormOpen);
    TimeForm->ButtonWriteClick();
    reply(QByteArray("}"));
    // The write made by the window still gets its '(' zone write, though the flag is now false.
    EXPECT_EQ(lastPayload().left(3), QByteArray("(\x68\x00", 3));
    reply(QByteArray(")"));
    TimeForm->hide();

    // A later clock setting of the connection writes no time zone, whatever the flag says.
    MainForm->Connection().ClockFormOpen = true;
    // SendPcTime is the connection's clock setting. With both flags forced true, its '}' still
    // sends no '(' and brings up the message form.
    TimeForm->TimezoneWritePending = true;
    TimeForm->SendPcTime();
    EXPECT_EQ(lastPayload().left(1), QByteArray("{"));
    const int writes = writeCount();
    MessageForm->hide();
    reply(QByteArray("}"));
    EXPECT_EQ(writeCount(), writes);
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));

    // Replies nobody awaits change nothing.
    const QString before = clockLog();
    MessageForm->hide();
    // None of these three replies is awaited, so none touches the log, the port or the message
    // form.
    reply(QByteArray("}"));
    reply(QByteArray("j"));
    reply(QByteArray("i\x24\x03\x10\x14\x05\x00", 7));
    EXPECT_EQ(clockLog(), before);
    EXPECT_EQ(writeCount(), writes);
    EXPECT_FALSE(MessageForm->isVisible());
}

TEST_F(ClockWindowTest, TheClockFormFollowsTheFirmware)
{
    const struct
    {
        int major, minor;
        char code;
        bool note;
    } cases[] = {{1, 110, 'J', true}, {1, 111, '{', false}, {2, 107, 'J', true}, {2, 108, '{', false}};
    clock.current = QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minor);
        setFirmware(c.major, c.minor);
        TimeForm->show();
        EXPECT_EQ(TimeForm->LabelNincsMpUzenet->isVisible(), c.note);
        // The window's read goes unanswered here; the write follows it.
        DisarmReply();
        TimeForm->RadioPcDatum->setChecked(true);
        TimeForm->ButtonWriteClick();
        // 2024-03-10 14:05:09 is a Sunday, so the weekday byte is 0. 'J' drops the 09 seconds.
        EXPECT_EQ(lastPayload(), c.code == '{' ? QByteArray("{\x24\x03\x10\x14\x05\x09\x00", 8)
                                               : QByteArray("J\x24\x03\x10\x14\x05\x00", 7));
        EXPECT_EQ(AwaitedReply(), c.code == '{' ? '}' : 'j');
        if (c.code == '{') {
            // After a '{' write of the PC time, the pickers show what went out, seconds included.
            EXPECT_EQ(TimeForm->DatePicker->date(), clock.current.date());
            EXPECT_EQ(TimeForm->TimePicker->time(), clock.current.time());
        }
        TimeForm->hide();
    }
}

TEST_F(ClockWindowTest, TheTimeOffsetWindowReadsAndRefusesToWrite)
{
    TimeOffsetForm->show();
    // Showing the offset window reads block 0x6A, and no block exchange is left open afterwards.
    EXPECT_EQ(lastPayload(), QByteArray("[\x6A\x00", 3));
    EXPECT_FALSE(MainForm->Link().Exchange().OnBlock);
    const int writes = writeCount();
    // Writing before any value was read is refused with a message, and nothing is sent.
    TimeOffsetForm->TOWriteBtnClick();
    EXPECT_EQ(prompter.texts(), QStringList{TimeOffsetForm->TOReadFirstMsg});
    EXPECT_EQ(TimeOffsetForm->TOReadFirstMsg, QStringLiteral("Read in the value first."));
    EXPECT_EQ(writeCount(), writes);
    // The label always carries a sign and the unit, so zero shows as "+0 h".
    for (const auto& [position, text] : {std::pair{-5, "-5 h"}, {0, "+0 h"}, {12, "+12 h"}, {-12, "-12 h"}}) {
        TimeOffsetForm->OffsetTrackBar->setValue(position);
        EXPECT_EQ(TimeOffsetForm->OffsetValue->text(), QString::fromLatin1(text));
    }
    EXPECT_FALSE(MainForm->MenuTimeOffset->isVisible());
}

// ---- the clock window in real zones: the pickers hold the sign's wall clock

class ClockWindowInRealZone : public InRealZone<ClockWindowTest>
{
protected:
    static QByteArray clockReply(const QDate& date, const QTime& time)
    {
        // Converts one value to its BCD byte as a char for the reply bytes.
        const auto bcd = [](int v) { return static_cast<char>(ClockCodec::ToBcd(v)); };
        // The reply has year - 2000, month, day, hour and minute in BCD, then a zero byte.
        return QByteArray{"i"} + bcd(date.year() - 2000) + bcd(date.month()) + bcd(date.day()) + bcd(time.hour()) +
               bcd(time.minute()) + '\0';
    }
    static QByteArray clockWrite(const QDate& date, const QTime& time)
    {
        // The expected write is the codec's '{' block with seconds.
        const std::vector<uint8_t> block =
            ClockBlock::At(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()).Encode(true);
        return QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    }
    // Every case: an ordinary afternoon, the spring gap and the autumn fold of the zone.
    std::vector<std::pair<QDate, QTime>> wallClocks() const
    {
        // The ordinary afternoon is the same in every zone. The gap and the fold are the zone's
        // own, given by the parameter.
        return {{QDate(2029, 11, 23), QTime(17, 38)}, {zone().SpringDay, zone().InGap}, {zone().AutumnDay, zone().InFold}};
    }
};

TEST_P(ClockWindowInRealZone, TheSignsClockIsShownAsItReads)
{
    TimeForm->show();
    for (const auto& [date, time] : wallClocks()) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        // What the read before asked next goes unanswered here.
        DisarmReply();
        TimeForm->ButtonReadClick();
        reply(clockReply(date, time));
        EXPECT_EQ(TimeForm->DatePicker->date(), date);
        // The pickers show the sign's wall clock as read, even for a time that does not exist in
        // the zone (the gap) or exists twice (the fold).
        EXPECT_EQ(TimeForm->TimePicker->time(), time);
    }
}

TEST_P(ClockWindowInRealZone, WhatThePickersShowIsWhatGoesOut)
{
    TimeForm->show();
    for (const auto& [date, time] : wallClocks()) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        DisarmReply();
        // By hand: the pickers as the user set them, second 0.
        TimeForm->DatePicker->setDate(date);
        // Manual pickers go out as set, with second 0.
        TimeForm->TimePicker->setTime(time);
        TimeForm->ButtonWriteClick();
        EXPECT_EQ(lastPayload(), clockWrite(date, time));

        // The PC's clock at that wall-clock time (the fold happens on it, the gap never does):
        // sent as it reads, and the pickers then show what went out.
        if (time == zone().InGap && date == zone().SpringDay && QTimeZone::systemTimeZone().hasDaylightTime())
            continue;
        // 7 seconds are added so that the PC-clock write is seen carrying seconds the pickers
        // never had.
        clock.current = QDateTime(date, time.addSecs(7));
        TimeForm->RadioPcDatum->setChecked(true);
        DisarmReply();
        TimeForm->ButtonWriteClick();
        EXPECT_EQ(lastPayload(), clockWrite(date, time.addSecs(7)));
        EXPECT_EQ(TimeForm->DatePicker->date(), date);
        EXPECT_EQ(TimeForm->TimePicker->time(), time.addSecs(7));
    }
}

TEST_P(ClockWindowInRealZone, TheDownloadStartsAtMidnightOfItsFirstDay)
{
    // The main window's pickers: the start of the download period, as the 'L' request carries it.
    EXPECT_EQ(MainForm->TimePicker->time(), QTime(0, 0));
    MainForm->DatePicker->setDate(zone().SpringDay);
    MainForm->TimePicker->setTime(zone().InGap);
    MainForm->Sign().DataCollectorCode = QStringLiteral("S");
    MainForm->ButtonDownloadClick();
    // The download request carries the picked month, day and hour in BCD, and the hour inside the
    // gap goes out unchanged.
    EXPECT_EQ(lastPayload(), QByteArray("L\x26") + static_cast<char>(ClockCodec::ToBcd(zone().SpringDay.month())) +
                                 static_cast<char>(ClockCodec::ToBcd(zone().SpringDay.day())) +
                                 static_cast<char>(ClockCodec::ToBcd(zone().InGap.hour())) + '\x30');
}

// Runs the zone tests once for each zone in RealZones, named by RealZoneName.
INSTANTIATE_TEST_SUITE_P(RealZones, ClockWindowInRealZone, ::testing::ValuesIn(RealZones), RealZoneName);

TEST_F(ClockWindowTest, ATimeZoneOutsideTheSignsRangeIsRefused)
{
    TimeForm->show();
    reply(QByteArray("i\x24\x03\x10\x14\x05\x00", 7));
    reply(QByteArray("]\x68\x00\x00\x00\xB0\x00\x00\x00\xB0\xB2", 11));
    const struct
    {
        const char* text;
        // The expected byte is the hours plus 0xB0, masked to one byte.
        int byte; // written into 111; -1: refused, nothing sent
    } cases[] = {
        {"-12", 0xA4}, {"+14", 0xBE}, {"14", 0xBE}, {"0", 0xB0}, {"-0", 0xB0}, {"+3", 0xB3},
        // East of Greenwich the hours are negative: UTC+14 is -14.
        {"-13", 0xA3}, {"-14", 0xA2}, {"+12", 0xBC},
        {"300", -1},   {"15", -1},    {"-15", -1},  {"2h", -1},  {"1.5", -1}, {"+", -1},
        {" 2", -1},    {"99999999999", -1},
        // Nothing typed: the PC's zone.
        {"", (TimezoneHoursFromBias(TTimeForm::PcTimezoneBiasMinutes()) + 0xB0) & 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The write before is over.
        DisarmReply();
        prompter.shown.clear();
        const int writes = writeCount();
        TimeForm->EditTimezone->setText(QString::fromLatin1(c.text));
        TimeForm->ButtonWriteClick();
        if (c.byte < 0) {
            EXPECT_EQ(prompter.texts(), QStringList{TimeForm->TimezoneRangeError});
            EXPECT_EQ(writeCount(), writes);
            // A refused text also leaves no zone write pending.
            EXPECT_FALSE(TimeForm->TimezoneWritePending);
            continue;
        }
        EXPECT_TRUE(prompter.shown.empty());
        reply(QByteArray("}"));
        // Index 11 of the '(' payload is data offset 7, after the four header bytes '(' 0x68 0x00
        // 0x08.
        EXPECT_EQ(static_cast<uint8_t>(lastPayload().at(11)), c.byte);
        reply(QByteArray(")"));
    }
    EXPECT_EQ(TimeForm->TimezoneRangeError,
              QStringLiteral("The time-zone offset must be a whole number from -14 to +14."));
}

// ---- end to end against the emulator

class ClockEndToEnd : public EmulatorWindows
{
protected:
    // Connects to a sign of this firmware whose clock shows `now`.
    void connect(EmulatorProcess& sign, const QByteArray& settings = {})
    {
        // Runs the program on the emulator's link with a 200 ms auto search, then waits until the
        // sign has received four frames and the line is quiet.
        ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n" + settings);
        ASSERT_TRUE(waitForQuiet(sign, 4));
        QTest::qWait(50);
        // Hides whatever message the connection brought up, so that later checks start with no
        // message shown.
        MessageForm->hide();
    }
    static QString scenario(int major, int minor, const QString& more = {})
    {
        // The emulator's clock starts two minutes before midnight, so a read still shows 30 June
        // at 23:58 or later.
        return QStringLiteral("ident.radar-type = 1\nident.major = %1\nident.minor = %2\nclock.now = 2025-06-30 "
                              "23:58:00\n")
                   .arg(major)
                   .arg(minor) +
               more;
    }
    // The memory line of the saved state that holds 104..111.
    static QString clockSettingsLine(EmulatorProcess& sign)
    {
        for (const QString& line : sign.saveState().split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("memory.0x060 = ")))
                return line.mid(15 + 24);
        return {};
    }
};

TEST_F(ClockEndToEnd, ReadAndWriteTheClockByFirmware)
{
    const struct
    {
        int major, minor;
        const char* form;  // what a manual write sends
        bool timezone;
    } cases[] = {
        {1, 110, "J 25 07 01 00 01 02", false},
        {1, 111, "{ 25 07 01 00 01 00 02", false},
        {2, 107, "J 25 07 01 00 01 02", false},
        {5, 134, "{ 25 07 01 00 01 00 02", false},
        {5, 135, "{ 25 07 01 00 01 00 02", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EmulatorProcess sign(scenario(c.major, c.minor));
        connect(sign);
        const int before = static_cast<int>(received(sign).size());
        TimeForm->show();
        // Showing the window reads 'I', and '[' too where the zone applies.
        ASSERT_TRUE(waitForQuiet(sign, before + (c.timezone ? 2 : 1)));
        EXPECT_EQ(TimeForm->DatePicker->date(), QDate(2025, 6, 30));
        EXPECT_EQ(TimeForm->TimePicker->time().hour(), 23);
        EXPECT_GE(TimeForm->TimePicker->time().minute(), 58);
        EXPECT_EQ(TimeForm->EditTimezone->isEnabled(), c.timezone);
        // The emulator's default settings bytes 00 00 B0 00 00 00 B0 B1 read as +1 with DST on.
        EXPECT_EQ(TimeForm->EditTimezone->text(), c.timezone ? QStringLiteral("+1") : QString());
        EXPECT_EQ(TimeForm->CheckBoxDST->isChecked(), c.timezone);

        // Past midnight into a Tuesday, by hand.
        TimeForm->DatePicker->setDate(QDate(2025, 7, 1));
        TimeForm->TimePicker->setTime(QTime(0, 1));
        TimeForm->ButtonWriteClick();
        const QString code = QString::fromLatin1(c.form).left(1);
        ASSERT_TRUE(waitForQuiet(sign, before + (c.timezone ? 4 : 2)));
        // The frame after the reads is the clock write, 'J' or '{' by firmware.
        EXPECT_EQ(received(sign).value(before + (c.timezone ? 2 : 1)), code);
        EXPECT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^NOTE clock set to ") +
                                                       QString::fromLatin1(c.form).mid(2) + QLatin1Char('$'))));
        if (c.timezone) {
            // Where the zone applies, the '(' settings write is the last frame received.
            EXPECT_EQ(received(sign).last(), QStringLiteral("("));
        }
        EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));

        // Read back: the sign runs on from what it was sent.
        const int written = static_cast<int>(received(sign).size());
        TimeForm->ButtonReadClick();
        // Reads back the date the sign was sent, run on from 00:01.
        ASSERT_TRUE(waitForQuiet(sign, written + (c.timezone ? 2 : 1)));
        EXPECT_EQ(TimeForm->DatePicker->date(), QDate(2025, 7, 1));
        EXPECT_EQ(TimeForm->TimePicker->time().hour(), 0);
        EXPECT_TRUE(prompter.shown.empty());
        TimeForm->hide();
        FreeAllForms();
    }
}

TEST_F(ClockEndToEnd, AYearTheSignCannotHoldNeverSetsItsClockToAnotherYear)
{
    EmulatorProcess sign(scenario(1, 110));
    connect(sign);
    const int before = static_cast<int>(received(sign).size());
    TimeForm->show();
    // At 1.110 showing the window sends only the 'I' read.
    ASSERT_TRUE(waitForQuiet(sign, before + 1));
    // 2128 once went out as 0x38, which the sign took for 2038.
    TimeForm->DatePicker->setDate(QDate(2128, 1, 1));
    TimeForm->TimePicker->setTime(QTime(0, 1));
    TimeForm->ButtonWriteClick();
    ASSERT_TRUE(waitForQuiet(sign, before + 2));
    // The year byte goes out as 0xFF, which the emulator refuses to set.
    EXPECT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^NOTE clock not set: FF 01 01 00 01 "))));

    TimeForm->ButtonReadClick();
    ASSERT_TRUE(waitForQuiet(sign, before + 3));
    // The sign keeps its own 2025 clock.
    EXPECT_EQ(TimeForm->DatePicker->date().year(), 2025);
    TimeForm->hide();
}

TEST_F(ClockEndToEnd, TheTimeZoneWriteKeepsTheBytesItDoesNotChange)
{
    // Presets 104..111 so that DST reads on (0xB0 at 106) and the zone reads +2 (0xB2 at 111).
    EmulatorProcess sign(scenario(5, 137, QStringLiteral("memory.0x68 = 11 22 B0 33 44 55 B1 B2\n")));
    connect(sign);
    TimeForm->show();
    // Waits until the settings block has been read and no reply is awaited.
    ASSERT_TRUE(QTest::qWaitFor([] { return TimeForm->TimezoneBlockValid && !ReplyTimerRunning(); }, 5000));
    EXPECT_EQ(TimeForm->EditTimezone->text(), QStringLiteral("+2"));
    EXPECT_TRUE(TimeForm->CheckBoxDST->isChecked());
    TimeForm->EditTimezone->setText(QStringLiteral("-1"));
    TimeForm->CheckBoxDST->setChecked(false);
    const int before = static_cast<int>(received(sign).size());
    TimeForm->ButtonWriteClick();
    ASSERT_TRUE(waitForQuiet(sign, before + 2));
    const auto frames = sign.frames(Direction::ToSign);
    ASSERT_EQ(frames.last().code, QStringLiteral("("));
    // '(' 104 0, eight bytes: only 106 and 111 changed.
    EXPECT_EQ(frames.last().bytes.mid(2, 12).toHex(' ').toUpper(), QByteArray("28 68 00 08 11 22 AF 33 44 55 B1 AF"));
    EXPECT_EQ(clockSettingsLine(sign), QStringLiteral("11 22 AF 33 44 55 B1 AF"));
    EXPECT_TRUE(log().contains(QStringLiteral("Time zone set.\r\n")));
    EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));
}

TEST_F(ClockEndToEnd, TheZoneWrittenForThePcIsReadBackAndWrittenAgainUnchanged)
{
    // An empty field writes the PC's zone; the sign then holds it and a write of
    // the value read back must go out as it stands, east and west.
    const struct
    {
        const char* zone;
        const char* shown;
        const char* byte;  // 111 as the sign keeps it
    } cases[] = {
        {"Etc/GMT-14", "-14", "A2"},          // UTC+14
        {"Pacific/Kiritimati", "-14", "A2"},  // UTC+14, a real place
        {"Etc/GMT+12", "+12", "BC"},          // UTC-12
        {"Europe/Budapest", "-1", "AF"},
        {"America/New_York", "+5", "B5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const PinnedTimeZone pinned(c.zone);
        // Guards that the pin took effect before the expected bytes are relied upon.
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray(c.zone));
        EmulatorProcess sign(scenario(5, 137));
        connect(sign);
        const auto settingsRead = [] { return TimeForm->TimezoneBlockValid && !ReplyTimerRunning(); };
        TimeForm->show();
        ASSERT_TRUE(QTest::qWaitFor(settingsRead, 5000));
        TimeForm->EditTimezone->clear();
        int before = static_cast<int>(received(sign).size());
        TimeForm->ButtonWriteClick();
        // The write sends '{' and then '('.
        ASSERT_TRUE(waitForQuiet(sign, before + 2));
        EXPECT_EQ(clockSettingsLine(sign).right(2), QLatin1String(c.byte));

        TimeForm->ButtonReadClick();
        // The read sends 'I' and '[', two more frames.
        ASSERT_TRUE(waitForQuiet(sign, before + 4));
        ASSERT_TRUE(QTest::qWaitFor(settingsRead, 5000));
        EXPECT_EQ(TimeForm->EditTimezone->text(), QLatin1String(c.shown));

        prompter.shown.clear();
        before = static_cast<int>(received(sign).size());
        TimeForm->ButtonWriteClick();
        ASSERT_TRUE(waitForQuiet(sign, before + 2));
        QTest::qWait(50);
        EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
        // Writing the value read back is accepted as it stands, with no message, and leaves byte
        // 111 unchanged.
        EXPECT_EQ(received(sign).mid(before), (QStringList{"{", "("}));
        EXPECT_EQ(clockSettingsLine(sign).right(2), QLatin1String(c.byte));
        EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));
        TimeForm->hide();
        FreeAllForms();
    }
}

TEST_F(ClockEndToEnd, AFailedClockSettingsReadLeavesNothingToWriteBack)
{
    EmulatorProcess sign(scenario(5, 137));
    connect(sign);
    // The emulator drops one '[' request, so the settings read goes unanswered.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent-once cmd=[")));
    TimeForm->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).contains(QStringLiteral("[")) && !ReplyTimerRunning(); }, 5000));
    // The timed-out read leaves no valid zone block.
    EXPECT_FALSE(TimeForm->TimezoneBlockValid);
    const int before = static_cast<int>(received(sign).size());
    TimeForm->ButtonWriteClick();
    ASSERT_TRUE(waitForQuiet(sign, before + 1));
    QTest::qWait(100);
    // With no block, the write sends only the clock, never a '(' built from unread bytes.
    EXPECT_EQ(received(sign).mid(before), QStringList{QStringLiteral("{")});
    EXPECT_FALSE(TimeForm->EditTimezone->isEnabled());
    // The sign's settings keep the emulator's defaults.
    EXPECT_EQ(clockSettingsLine(sign), QStringLiteral("00 00 B0 00 00 00 B0 B1"));
}

TEST_F(ClockEndToEnd, TheConnectionSetsTheClockAndGoesOn)
{
    clock.current = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 9));
    const struct
    {
        int major, minor;
        QStringList sent;
        const char* note;
        bool ready;
    } cases[] = {
        {5, 137, {"Y", "N", "A", "T", "{"}, "24 03 09 14 05 09 06", true},
        {2, 107, {"Y", "N", "A", "T", "J"}, "24 03 09 14 05 06", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minor);
        EmulatorProcess sign(scenario(c.major, c.minor));
        ASSERT_TRUE(sign.isReady());
        // AutoTime=1 makes the connection set the clock after the Y N A T identification chain.
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n[Status]\nAutoTime=1\n");
        ASSERT_TRUE(waitForQuiet(sign, 5));
        ASSERT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^NOTE clock set to ") + QLatin1String(c.note))));
        QTest::qWait(100);
        EXPECT_EQ(received(sign), c.sent);
        EXPECT_TRUE(log().endsWith(QStringLiteral("Time set.\r\n")));
        // The message form is only checked for the firmware marked ready.
        if (c.ready) {
            EXPECT_TRUE(MessageForm->isVisible());
        }
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_TRUE(prompter.shown.empty());

        // The clock window afterwards reads what the connection set.
        TimeForm->show();
        // The window's read comes after the five frames of the connection.
        ASSERT_TRUE(waitForQuiet(sign, 6));
        EXPECT_EQ(TimeForm->DatePicker->date(), QDate(2024, 3, 9));
        TimeForm->hide();
        FreeAllForms();
    }
}

TEST_F(ClockEndToEnd, AnOldTimeZoneIsNeverWrittenByALaterConnection)
{
    EmulatorProcess sign(scenario(5, 137));
    connect(sign, "[Status]\nAutoTime=1\n");
    // The flag is set by hand so that the later connection runs with it set.
    MainForm->Connection().ClockFormOpen = true;
    TimeForm->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return TimeForm->TimezoneBlockValid && !ReplyTimerRunning(); }, 5000));
    TimeForm->EditTimezone->setText(QStringLiteral("+5"));
    const int read = static_cast<int>(received(sign).size());
    TimeForm->ButtonWriteClick();
    ASSERT_TRUE(waitForQuiet(sign, read + 2));
    TimeForm->hide();
    // The window's write stored +5 as 0xB5 at 111.
    EXPECT_EQ(clockSettingsLine(sign), QStringLiteral("00 00 B0 00 00 00 B0 B5"));
    // The sign's byte is changed behind the program's back, so any zone write by the connection
    // would show.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("set memory.0x6F = B1")));

    // The identification chain again, as after a restart: the clock goes out alone.
    const int before = static_cast<int>(received(sign).size());
    MainForm->Connector().RequestIdentification();
    ASSERT_TRUE(waitForQuiet(sign, before + 4));
    QTest::qWait(100);
    // The identification chain ends with the clock alone, no '(' follows, and the sign keeps 0xB1.
    EXPECT_EQ(received(sign).mid(before), (QStringList{"N", "A", "T", "{"}));
    EXPECT_EQ(clockSettingsLine(sign), QStringLiteral("00 00 B0 00 00 00 B0 B1"));
}

} // namespace
