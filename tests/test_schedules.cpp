// The weekly schedules and the special days: their records, the grid sort, the
// add and clear operations, the decoding of the replies and the read and write
// chains against the sign emulator for signs with 8- and 9-byte records.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "config/CommonForm.h"
#include "config/GridRows.h"
#include "config/HolidayForm.h"
#include "config/HolidayRecord.h"
#include "config/ScheduleRecord.h"
#include "config/StringGrid.h"
#include "link/ControllerFrame.h"
#include "link/SignState.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorLink.h"
#include "support/MainWindowFixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

namespace {

// Copies an encoder's byte vector into a QByteArray, so encoded records can be compared with the
// expected arrays built from reply bytes.
QByteArray toBytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// Views the array's bytes as unsigned for the decoders; the pointer is good only while the array
// lives unchanged, which each test keeps by passing a named local.
const uint8_t* data(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// Decodes and re-encodes one day's reply at both record sizes: a 9-byte record carries its
// dot-flash byte last, and an 8-byte record stops before it.
TEST(ScheduleRecordCodec, BothRecordSizes)
{
    // 07:30, Dmin 10, Dmax 90, Si 50, Fl 70, mode 12, Tr 5, Af 60; record 1 empty; 22:05 in record 2.
    const QByteArray full = bytesOf({'f', 0x07, 0x30, 10, 90, 50, 70, 12, 5, 60, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8,
                                     0x22, 0x05, 0, 40, 30, 35, 3, 0, 250})
                            + QByteArray(1, char(0xFF)) + QByteArray(8, '\0') + QByteArray(1, char(0xFF)) + QByteArray(8, '\0');
    // One code byte and five records of nine: 1 + 5 × 9 = 46, one record for each of the five grid
    // rows.
    ASSERT_EQ(full.size(), 46);
    // Record 0 starts after the code byte, at offset 1, and record n at offset 1 + 9 × n.
    const DaySchedule day = DecodeSchedule(data(full), static_cast<size_t>(full.size()), 9);
    EXPECT_TRUE(day[0].Used);
    EXPECT_EQ(day[0].Hour, 0x07);
    EXPECT_EQ(day[0].Minute, 0x30);
    EXPECT_EQ(day[0].SpeedMax, 90);
    EXPECT_EQ(day[0].SpeedLimit, 50);
    EXPECT_EQ(day[0].Mode, 12);
    EXPECT_EQ(day[0].DotFlash, 60);
    // The FF at offset 10 marks record 1 unused; the bytes 1 to 8 behind it are not kept, as the
    // re-encoding below shows.
    EXPECT_FALSE(day[1].Used);  // whatever follows the FF
    // Record 2 starts at offset 19, and its ninth byte, 250, is the dot flash.
    EXPECT_EQ(day[2].DotFlash, 250);
    // Written back: the empty record goes as FF and zeros.
    QByteArray expected = full;
    // The encoder writes the code it is given in place of the one that was read.
    expected[0] = 'H';
    // Offsets 11 to 18 are record 1's bytes behind its FF marker, and only there does the
    // re-encoded reply differ from the one read.
    expected.replace(11, 8, QByteArray(8, '\0'));
    EXPECT_EQ(toBytes(EncodeSchedule('H', day, 9)), expected);

    // Five 8-byte records after the code: 1 + 5 × 8 = 41. Record 2, at offset 17, holds a switch
    // point whose hour byte is 0x00.
    const QByteArray shortRows = bytesOf({'k', 0x23, 0x59, 1, 2, 3, 4, 5, 6}) + QByteArray(1, char(0xFF)) +
                                 QByteArray(7, '\0') + bytesOf({0x00, 0x00, 9, 9, 9, 9, 17, 9}) +
                                 QByteArray(1, char(0xFF)) + QByteArray(7, '\0') + QByteArray(1, char(0xFF)) +
                                 QByteArray(7, '\0');
    ASSERT_EQ(shortRows.size(), 41);
    const DaySchedule saturday = DecodeSchedule(data(shortRows), static_cast<size_t>(shortRows.size()), 8);
    // With 8-byte records the eighth byte, here 6, is still the slow-down, as in the 9-byte
    // layout, and the dot flash stays 0.
    EXPECT_EQ(saturday[0].SlowDown, 6);
    EXPECT_EQ(saturday[0].DotFlash, 0);
    EXPECT_TRUE(saturday[2].Used);
    // Mode is the seventh byte of record 2, which is 17 here.
    EXPECT_EQ(saturday[2].Mode, 17);
    QByteArray expectedShort = shortRows;
    expectedShort[0] = 'D';
    // The empty records here already hold zeros behind their FF, so only the code byte differs
    // from the input.
    EXPECT_EQ(toBytes(EncodeSchedule('D', saturday, 8)), expectedShort);
    // A truncated reply reads zeros, never beyond what came.
    const DaySchedule cut = DecodeSchedule(data(full), 4, 9);
    EXPECT_EQ(cut[0].SpeedMin, 10);
    EXPECT_EQ(cut[0].SpeedMax, 0);
    EXPECT_TRUE(cut[1].Used);
}

// Ten 4-byte special-day records after the code: 1 + 10 × 4 = 41.
TEST(SpecialDayRecordCodec, TenRecords)
{
    QByteArray reply = bytesOf({'q', 0x17, 0x03, 0x05, 6, 0xFF, 9, 9, 9, 0x24, 0x12, 0x24, 0});
    for (int i = 3; i < 10; ++i)
        reply += bytesOf({0xFF, 0, 0, 0});
    ASSERT_EQ(reply.size(), 41);
    const SpecialDays days = DecodeSpecialDays(data(reply), static_cast<size_t>(reply.size()));
    // Record 0 keeps its date bytes exactly as sent, 0x17, 0x03 and 0x05, with type 6.
    EXPECT_EQ(days[0], (SpecialDayRecord{true, 0x17, 0x03, 0x05, 6}));
    EXPECT_FALSE(days[1].Used);
    EXPECT_EQ(days[2].Type, 0);
    QByteArray expected = reply;
    expected[0] = 'P';
    // Record 1, at offsets 5 to 8, goes back as FF and zeros, and the 9 9 9 behind its marker is
    // dropped.
    expected.replace(5, 4, bytesOf({0xFF, 0, 0, 0}));
    EXPECT_EQ(toBytes(EncodeSpecialDays(days)), expected);
}

// Builds a grid row from Latin-1 strings, one cell per string, in the order given.
GridRow row(std::initializer_list<const char*> cells)
{
    GridRow r;
    for (const char* c : cells)
        r.append(QString::fromLatin1(c));
    return r;
}

// Sort keys are the column given and the two after it, compared as numbers, with empty rows moved
// to the end.
TEST(GridRowsSort, KeysAscendingEmptyRowsLast)
{
    struct Case
    {
        const char* what;
        std::vector<GridRow> rows;  // key column 1 and the two after it
        QStringList order;          // column 0 after the sort
    };
    // In the first case, text order would put "22" before "6" and "8"; the expected order puts it
    // last, so hours compare as numbers. The last case fixes the two rows with hour 5 in the order
    // q, then p.
    const Case cases[] = {
        {"by hour, minute, mode",
         {row({"c", "8", "0", "1"}), row({"a", "6", "30", "2"}), row({"b", "6", "30", "3"}), row({"d", "22", "0", "0"})},
         {"a", "b", "c", "d"}},
        {"empty rows go last, gaps close",
         {row({"", "", "", ""}), row({"b", "9", "0", "0"}), row({"", "", "", ""}), row({"a", "7", "5", "0"})},
         {"a", "b", "", ""}},
        {"an hour of -1 or a non-number sorts first",
         {row({"b", "0", "0", "0"}), row({"a", "-1", "0", "0"}), row({"x", "x", "0", "0"})},
         {"a", "x", "b"}},
        {"equal keys stay together",
         {row({"p", "5", "0", "0"}), row({"", "", "", ""}), row({"q", "5", "0", "0"}), row({"r", "1", "0", "0"})},
         {"r", "q", "p", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sorts a copy, so each case starts from its own input.
        std::vector<GridRow> rows = c.rows;
        GridRows::Sort(rows, 1);
        QStringList order;
        for (const GridRow& r : rows)
            order.append(r[0]);
        EXPECT_EQ(order, c.order);
    }
}

// Grid columns are the time text, the minimum, limit, flash and maximum speeds, the slow-down, the
// mode text and the dot flash, then the hidden hour, minute and mode index.
TEST(GridRowsConversion, RowsToRecordsAndBack)
{
    // Hidden hour "7", minute "5" go out as 07 05; a "-" dot flash goes to a 9-byte sign as 0.
    const auto record = GridRows::ScheduleFromRow(row({"07:05", "10", "50", "70", "90", "5", "Mode 3", "-", "7", "5", "3"}));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Hour, 0x07);
    EXPECT_EQ(record->Minute, 0x05);
    EXPECT_EQ(record->SpeedMax, 90);
    EXPECT_EQ(record->SpeedLimit, 50);
    EXPECT_EQ(record->SpeedFlash, 70);
    EXPECT_EQ(record->DotFlash, 0);
    // A single speed cell that is not a number, "1x", fails the whole row.
    EXPECT_FALSE(GridRows::ScheduleFromRow(row({"07:05", "1x", "50", "70", "90", "5", "", "60", "7", "5", "3"})));
    // A row whose time cell is empty converts to an unused record before its other cells are
    // parsed, so the same "1x" does not fail it.
    EXPECT_FALSE(GridRows::ScheduleFromRow(row({"", "1x"}))->Used);
    // A mode index of -1 goes out as FF.
    EXPECT_EQ(GridRows::ScheduleFromRow(row({"t", "1", "2", "3", "4", "5", "", "6", "1", "2", "-1"}))->Mode, 0xFF);

    // Special-day rows hold the date text, the type name, the hidden year, month and day, and the
    // type code.
    const auto day = GridRows::SpecialDayFromRow(row({"d", "Sunday", "-1", "3", "5", "0"}));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->Year, 0xFF);  // the year -1 goes as an empty record's marker
    // An empty type code fails the row, even though its date cells are numbers.
    EXPECT_FALSE(GridRows::SpecialDayFromRow(row({"d", "", "17", "3", "5", ""})));
}

// ---- the dialog's grids against a scripted port

class ScheduleGridTest : public MainWindowFixture
{
protected:
    // Fills the editors that a new switch point copies its values from, picks mode index 3 and
    // turns schedules on, so added rows read 10, 50, 70, 90, 5, "Mode 3", 60.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CommonForm->EditSpeedMin->setText(QStringLiteral("10"));
        CommonForm->EditSpeedMax->setText(QStringLiteral("90"));
        CommonForm->EditSpeedLimit->setText(QStringLiteral("50"));
        CommonForm->EditSlowDown->setText(QStringLiteral("5"));
        CommonForm->EditSpeedFlash->setText(QStringLiteral("70"));
        CommonForm->EditDotFlash->setText(QStringLiteral("60"));
        CommonForm->ModeSelect->setCurrentIndex(3);
        CommonForm->CheckBoxAdv->setChecked(true);
        CommonForm->TimePicker->setDisplayFormat(QStringLiteral("HH:mm"));
    }
    // Adds one switch point through the dialog: day index 0 reaches all three grids, 1 the weekday
    // grid, 2 the Saturday grid and 3 the Sunday grid.
    void add(int day, int hour, int minute)
    {
        CommonForm->NapokComboBox->setCurrentIndex(day);
        CommonForm->TimePicker->setTime(QTime(hour, minute));
        CommonForm->ButtonAddClick();
    }
    // Collects the time column of every row below header row 0.
    static QStringList times(const StringGrid* grid)
    {
        QStringList t;
        for (int r = 1; r < grid->RowCount(); ++r)
            t.append(grid->Cells(0, r));
        return t;
    }
    // The dialog's read chain awaits this reply, armed as the request that asks for it arms it.
    static void awaitChainReply(int code)
    {
        // Without this the reply counts as unawaited, and the tick drops it without writing
        // anything.
        MainForm->Link().Exchange().AwaitedChainReply = code;
        ArmReply(code);
    }
    // Feeds one newline-terminated framed reply and runs a single receive tick by hand. It returns
    // only the bytes written during that tick, found from the write count taken beforehand.
    QByteArray tick(const QByteArray& payload)
    {
        const qsizetype before = port.writes().size();
        port.queueRead(*buildControllerFrame(payload) + "\n");
        MainForm->RxTimerTimer();
        return port.writes().mid(before).join();
    }
};

TEST_F(ScheduleGridTest, AddSortsRefusesDuplicatesAnywhereAndFullGrids)
{
    // 9-byte records, so the dot flash cell gets the editor's 60.
    MainForm->Sign().ShortScheduleRows = false;
    add(1, 22, 0);
    add(1, 8, 0);
    add(1, 6, 0);
    // The grid has five rows; the three points come out sorted whatever order they were added in,
    // with empty rows last.
    EXPECT_EQ(times(CommonForm->GridWeekday), (QStringList{"06:00", "08:00", "22:00", "", ""}));
    const GridRow first = CommonForm->GridWeekday->RowCells(1);
    EXPECT_EQ(first, row({"06:00", "10", "50", "70", "90", "5", "Mode 3", "60", "06", "00", "3"}));
    EXPECT_TRUE(prompter.shown.empty());

    // A gap left by the sign does not hide a time further down.
    CommonForm->GridWeekday->ClearRow(2);
    prompter.shown.clear();
    // 22:00 now sits below the gap at row 2 and is still found as a duplicate; the box joins the
    // three message parts with a blank line after the first.
    add(1, 22, 0);
    EXPECT_EQ(prompter.texts(), QStringList{CommonForm->WeeklyAlreadyExistsR1 + "\n\n" + CommonForm->WeeklyAlreadyExistsR2 +
                                            "\n" + CommonForm->WeeklyAlreadyExistsR3});
    // The grid is sorted again even though the add was refused, which closes the gap.
    EXPECT_EQ(times(CommonForm->GridWeekday), (QStringList{"06:00", "22:00", "", "", ""}));
    add(1, 6, 1);  // another minute is another switch point
    EXPECT_EQ(times(CommonForm->GridWeekday), (QStringList{"06:00", "06:01", "22:00", "", ""}));

    // All days: a duplicate in one grid does not stop the others.
    prompter.shown.clear();
    // Index 0 tries all three grids: the weekday grid already has 06:00 and shows one box, while
    // the Saturday and Sunday grids still take the point.
    add(0, 6, 0);
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(times(CommonForm->GridSaturday).first(), QStringLiteral("06:00"));
    EXPECT_EQ(times(CommonForm->GridSunday).first(), QStringLiteral("06:00"));
    EXPECT_EQ(times(CommonForm->GridWeekday).count(QStringLiteral("06:00")), 1);

    // Full grids.
    for (int h = 10; h < 14; ++h)
        add(2, h, 0);
    // Saturday now holds 06:00 and 10:00 to 13:00, which fills all five rows.
    prompter.shown.clear();
    add(2, 15, 0);
    EXPECT_EQ(prompter.texts(), QStringList{CommonForm->WeeklyClockSaturdayWarning});
    prompter.shown.clear();
    add(0, 16, 0);
    // Unlike a duplicate, one full grid refuses an all-days add for every grid: the weekday grid,
    // which has room, does not get 16:00.
    EXPECT_EQ(prompter.texts(), QStringList{CommonForm->WeeklyInsertError});
    EXPECT_EQ(times(CommonForm->GridWeekday).count(QStringLiteral("16:00")), 0);

    // An 8-byte sign: no dot flash.
    MainForm->Sign().ShortScheduleRows = true;
    add(3, 5, 0);
    // A sign with 8-byte records shows "-" for the dot flash it cannot hold.
    EXPECT_EQ(CommonForm->GridSunday->Cells(7, 1), QStringLiteral("-"));

    // Clearing a row moves the rest up.
    CommonForm->GridWeekday->SelectRow(2);
    // Row 2 holds 06:01, and the rows below it move up.
    CommonForm->ButtonClearWeekClick();
    EXPECT_EQ(times(CommonForm->GridWeekday), (QStringList{"06:00", "22:00", "", "", ""}));

    // Clearing the schedule switch empties the grids.
    CommonForm->CheckBoxAdv->setChecked(false);
    // Unchecking the schedule switch empties every grid and disables adding.
    EXPECT_EQ(times(CommonForm->GridSaturday), (QStringList{"", "", "", "", ""}));
    EXPECT_FALSE(CommonForm->ButtonAdd->isEnabled());
}

TEST_F(ScheduleGridTest, RepliesFillTheGridsAndReportImpossibleTimes)
{
    MainForm->Sign().ShortScheduleRows = false;
    // Not awaited: nothing changes and nothing is sent.
    const QByteArray weekday = bytesOf({'f', 0x25, 0x00, 1, 2, 3, 4, 5, 6, 7, 0x07, 0x30, 10, 90, 50, 70, 2, 5, 60,
                                        0x1A, 0x00, 1, 2, 3, 4, 40, 6, 7}) +
                               bytesOf({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(weekday.size(), 46);
    // Nothing awaits 'f' yet, so the tick writes nothing and the grids stay empty.
    EXPECT_TRUE(tick(weekday).isEmpty());
    EXPECT_TRUE(times(CommonForm->GridWeekday).join(QString()).isEmpty());

    awaitChainReply('f');
    // The awaited 'f' is handled, and the same tick sends the chain's next request, K.
    const QByteArray next = tick(weekday);
    QByteArray payload;
    ASSERT_TRUE(parseControllerFrame(next, payload));
    EXPECT_EQ(payload, QByteArray("K"));
    // Records keep their positions on read: record 0's hour byte 0x25 leaves its time empty,
    // record 3 is unused, and no sort closes the gaps.
    EXPECT_EQ(times(CommonForm->GridWeekday), (QStringList{"", "07:30", "", "", "08:00"}));
    // The failed record still fills its value cells; only its time cell is empty, and the hidden
    // hour keeps "25".
    EXPECT_EQ(CommonForm->GridWeekday->RowCells(1), row({"", "1", "3", "4", "2", "6", "Mode 5", "7", "25", "0", "5"}));
    // Record 2's hidden hour is -1, and its mode index 40 has no mode text, so the mode cell stays
    // empty.
    EXPECT_EQ(CommonForm->GridWeekday->Cells(8, 3), QStringLiteral("-1"));
    EXPECT_EQ(CommonForm->GridWeekday->Cells(6, 3), QString());  // mode 40: no such entry
    EXPECT_EQ(CommonForm->GridWeekday->Cells(10, 3), QStringLiteral("40"));
    // Each logged error holds the bracketed number, 2 for this reply, and the time text decoded
    // just before the bad record: nothing for record 0, 07:30 for record 2.
    EXPECT_TRUE(log().contains(QStringLiteral("Conversion Error [2]: \r\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("Conversion Error [2]: 07:30\r\n")));
    // Boxes wait for the end of the tick.
    EXPECT_TRUE(MainForm->Prompts().isQueuedOrShown(MainForm->Texts().DateConvError));

    // The Saturday reply of an 8-byte sign; two bad records in a row: the second names the first's failure.
    MainForm->Sign().ShortScheduleRows = true;
    // The K sent above armed the 'k' reply, so this Saturday reply is awaited without arming it by
    // hand; after it, the chain asks for M.
    const QByteArray saturday = bytesOf({'k', 0x24, 0, 1, 2, 3, 4, 5, 6, 0x99, 0, 1, 2, 3, 4, 5, 6}) +
                                bytesOf({0xFF, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(saturday.size(), 41);
    ASSERT_TRUE(parseControllerFrame(tick(saturday), payload));
    EXPECT_EQ(payload, QByteArray("M"));
    EXPECT_TRUE(log().contains(QStringLiteral("Conversion Error [3]: Conversion Error\r\n")));
    // With 8-byte records the dot flash cell shows "-".
    EXPECT_EQ(CommonForm->GridSaturday->Cells(7, 1), QStringLiteral("-"));
}

TEST_F(ScheduleGridTest, SpecialDaysAddReplaceSortAndDecode)
{
    SpecDaysForm->MonthCalendar1->setSelectedDate(QDate(2017, 12, 24));
    // The first date goes in with the type the combo box starts on.
    SpecDaysForm->ButtonAddClick();
    SpecDaysForm->SpecDaysComboBox->setCurrentIndex(1);
    SpecDaysForm->MonthCalendar1->setSelectedDate(QDate(2017, 3, 5));
    SpecDaysForm->ButtonAddClick();
    const StringGrid* grid = SpecDaysForm->GridSpecDays;
    // Rows sort by date, so 5 March 2017 comes before 24 December; its hidden cells hold 17, 03,
    // 05 and type code 6.
    EXPECT_EQ(grid->RowCells(1), row({"2017.03.05", "Saturday", "17", "03", "05", "6"}));
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("Sunday"));
    // The same date again changes its type, wherever it stands.
    SpecDaysForm->SpecDaysComboBox->setCurrentIndex(0);
    SpecDaysForm->MonthCalendar1->setSelectedDate(QDate(2017, 12, 24));
    SpecDaysForm->ButtonAddClick();
    // Adding 24 December again rewrites its type to code 1 in place and adds no third row.
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("Weekdays"));
    EXPECT_EQ(grid->Cells(5, 2), QStringLiteral("1"));
    EXPECT_TRUE(grid->Cells(0, 3).isEmpty());
    // Only the years the sign can keep.
    EXPECT_EQ(SpecDaysForm->MonthCalendar1->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(SpecDaysForm->MonthCalendar1->maximumDate(), QDate(2099, 12, 31));
    // With two dates already in, eight more fill all ten rows, so the next add is refused.
    for (int d = 1; d <= 8; ++d) {
        SpecDaysForm->MonthCalendar1->setSelectedDate(QDate(2018, 1, d));
        SpecDaysForm->ButtonAddClick();
    }
    prompter.shown.clear();
    SpecDaysForm->MonthCalendar1->setSelectedDate(QDate(2019, 1, 1));
    SpecDaysForm->ButtonAddClick();
    EXPECT_EQ(prompter.texts(), QStringList{SpecDaysForm->SpecialDaysWarning});

    // 'q': record 0 an impossible date, record 3 a good one.
    for (int r = 1; r <= 10; ++r)
        SpecDaysForm->GridSpecDays->ClearRow(r);
    // Record 0 names 30 February with type 0, record 3 holds 0x1A, 12, 31 with type 7, and the
    // rest are FF markers.
    QByteArray reply = bytesOf({'q', 0x17, 0x02, 0x30, 0x00});
    for (int i = 1; i < 10; ++i)
        reply += i == 3 ? bytesOf({0x1A, 0x12, 0x31, 7}) : bytesOf({0xFF, 0, 0, 0});
    awaitChainReply('q');
    // 'q' ends the read chain, so nothing further is sent.
    EXPECT_TRUE(tick(reply).isEmpty());
    // An impossible date leaves the date cell empty but keeps its hidden cells, month and day
    // without leading zeros, and names type 0 Sunday.
    EXPECT_EQ(grid->RowCells(1), row({"", "Sunday", "17", "2", "30", "0"}));
    // Record 3 lands in row 4 with the date text 1999.12.31 and hidden year -1, and type 7 gets no
    // name.
    EXPECT_EQ(grid->RowCells(4), row({"1999.12.31", "", "-1", "12", "31", "7"}));
    EXPECT_TRUE(log().contains(QStringLiteral("Conversion Error [5]: \r\n")));
}

TEST_F(ScheduleGridTest, AGridThatCannotGoOnTheWireStopsTheWriteBeforeR)
{
    CommonForm->CheckBoxAdv->setChecked(true);
    add(1, 7, 0);
    // A speed cell that is not a number stops the write before its first request and shows the
    // schedule data error.
    CommonForm->GridWeekday->SetCell(1, 1, QStringLiteral("1x"));
    const qsizetype before = port.writes().size();
    CommonForm->ButtonWriteClick();
    EXPECT_EQ(port.writes().size(), before);
    EXPECT_EQ(prompter.texts().last(), CommonForm->WeeklyDataError);

    CommonForm->GridWeekday->SetCell(1, 1, QStringLiteral("10"));
    // With the speed fixed, a special-day row without a type code stops the write the same way,
    // this time with the date conversion error.
    SpecDaysForm->GridSpecDays->SetRowCells(1, row({"2017.03.05", "", "17", "03", "05", ""}));
    CommonForm->ButtonWriteClick();
    EXPECT_EQ(port.writes().size(), before);
    EXPECT_EQ(prompter.texts().last(), MainForm->Texts().DateConvError);
}

// ---- the chains against the sign emulator

class ScheduleEndToEnd : public EmulatorLinkFixture, public ::testing::WithParamInterface<int>
{
protected:
    // Joins the first byte of each request the emulator received, in order.
    QString codes() const
    {
        QString list;
        for (const QByteArray& p : received())
            list.append(QLatin1Char(p[0]));
        return list;
    }
    // A state line's bytes.
    QByteArray stateBytes(const QString& state, const QString& key) const
    {
        // Finds the line "key = …" and decodes its hex bytes, with QByteArray::fromHex skipping
        // the spaces; a missing key gives an empty array.
        for (const QString& line : state.split(QLatin1Char('\n'))) {
            if (line.startsWith(key + QStringLiteral(" = ")))
                return QByteArray::fromHex(line.mid(key.size() + 3).toLatin1());
        }
        return {};
    }
};

TEST_P(ScheduleEndToEnd, ReadAndWriteChains)
{
    // The sign's record size, 8 or 9.
    const int size = GetParam();
    // Schedules on; weekday 07:30 and 22:00 (record 1 empty), Sunday 09:15, one special day.
    const QString scenario =
        QStringLiteral("schedule.row-size = %1\n"
                       "param.general = 45 4D 55 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                       "00 00 00 00 00 00 01 64 0A 5A 32 46 03 02 01 3C\n"
                       "schedule.weekday = 07 30 0A 5A 32 46 03 02 3C FF 00 00 00 00 00 00 00 00 22 00 14 50 28 3C 05 "
                       "03 FA FF 00 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 00 00\n"
                       "schedule.sunday = 09 15 05 50 30 40 01 00 %2 FF 00 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 "
                       "00 00 FF 00 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 00 00\n"
                       "special-day.records = 17 12 24 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 "
                       "FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00\n")
            .arg(size)
            .arg(size == 9 ? QStringLiteral("1E") : QStringLiteral("00"));
    start(scenario);
    CommonForm->show();
    // The read chain is five requests, A, F, K, M and Q, and the record size is known once it
    // ends.
    ASSERT_TRUE(waitFor(5));
    EXPECT_EQ(codes(), QStringLiteral("AFKMQ"));
    EXPECT_EQ(MainForm->Sign().ShortScheduleRows, size == 8);
    const StringGrid* weekday = CommonForm->GridWeekday;
    // The hidden hour of 07:30 is "7"; because record 1 is empty, 22:00 stays in row 3 after the
    // read.
    EXPECT_EQ(weekday->Cells(8, 1), QStringLiteral("7"));
    EXPECT_EQ(weekday->Cells(0, 3), QStringLiteral("22:00"));
    EXPECT_TRUE(weekday->Cells(0, 2).isEmpty());
    // Only a 9-byte sign shows the second point's dot flash byte, as 250.
    EXPECT_EQ(weekday->Cells(7, 3), size == 9 ? QStringLiteral("250") : QStringLiteral("-"));
    EXPECT_EQ(CommonForm->GridSunday->Cells(2, 1), QStringLiteral("48"));  // the limit, offset 4
    EXPECT_EQ(SpecDaysForm->GridSpecDays->Cells(1, 1), QStringLiteral("Sunday"));
    EXPECT_TRUE(CommonForm->CheckBoxAdv->isChecked());

    // A Saturday switch point and a special day, then the write chain.
    CommonForm->NapokComboBox->setCurrentIndex(2);
    CommonForm->TimePicker->setTime(QTime(6, 45));
    // Adding sorts every grid, which closes the weekday gap before the write.
    CommonForm->ButtonAddClick();
    SpecDaysForm->SpecDaysComboBox->setCurrentIndex(1);
    SpecDaysForm->MonthCalendar1->setSelectedDate(QDate(2018, 1, 6));
    // A special day on 6 January 2018, with type index 1.
    SpecDaysForm->ButtonAddClick();
    const QString before = emulator->saveState();
    CommonForm->ButtonWriteClick();
    ASSERT_TRUE(waitFor(10));
    // The write chain follows the read: R, H, D, E and P.
    EXPECT_EQ(codes(), QStringLiteral("AFKMQRHDEP"));
    // Each schedule write is the code plus five records: 41 bytes at size 8 and 46 at size 9.
    // Entries 6 to 8 are H, D and E.
    const int command = 1 + 5 * size;
    for (int i = 6; i < 9; ++i)
        EXPECT_EQ(received()[i].size(), command) << i;

    // What the sign keeps is what the grids hold: the add sorted every grid, so
    // the weekday gap has closed; the values come back as they were read.
    const QString state = emulator->saveState();
    // Dot flash bytes reach an 8-byte sign as zero, hence 60 × dot and 250 × dot.
    const int dot = size == 9 ? 1 : 0;
    // An empty record on the emulator's side is FF and eight zeros, whatever the sign's size.
    const QByteArray empty = bytesOf({0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(stateBytes(state, QStringLiteral("schedule.weekday")),
              bytesOf({0x07, 0x30, 10, 90, 50, 70, 3, 2, 60 * dot, 0x22, 0x00, 20, 80, 40, 60, 5, 3, 250 * dot}) + empty +
                  empty + empty);
    // The new Saturday point carries the editor values in force after the read, and its ninth byte
    // only on a 9-byte sign.
    QByteArray saturdayRow = bytesOf({0x06, 0x45, 10, 90, 50, 70, 3, 2, size == 9 ? 60 : 0});
    EXPECT_EQ(stateBytes(state, QStringLiteral("schedule.saturday")).left(9), saturdayRow);
    // Sunday goes back unchanged, ninth byte included.
    EXPECT_EQ(stateBytes(state, QStringLiteral("schedule.sunday")), stateBytes(scenario, QStringLiteral("schedule.sunday")));
    // The kept record comes first, then 6 January 2018 as 18 01 06 with type 6.
    EXPECT_EQ(stateBytes(state, QStringLiteral("special-day.records")).left(8),
              bytesOf({0x17, 0x12, 0x24, 0x00, 0x18, 0x01, 0x06, 6}));
    Q_UNUSED(before);
}

// Runs the chains once for each record size.
INSTANTIATE_TEST_SUITE_P(RecordSizes, ScheduleEndToEnd, ::testing::Values(8, 9));

TEST_F(ScheduleEndToEnd, ANineByteSignNeverGetsEightByteRecords)
{
    // Schedules off, and the record size not known yet: the read asks it with one 'F',
    // so switch points added before the write keep their ninth byte.
    start(QStringLiteral("schedule.row-size = 9\n"));
    EXPECT_TRUE(MainForm->Sign().ShortScheduleRows);  // the program's default until a sign says
    CommonForm->show();
    // With schedules off, only A and F are read.
    ASSERT_TRUE(waitFor(2));
    EXPECT_FALSE(MainForm->Sign().ShortScheduleRows);
    CommonForm->ButtonWriteClick();
    ASSERT_TRUE(waitFor(7));
    EXPECT_EQ(codes(), QStringLiteral("AFRHDEP"));
    // The first schedule write, H, has 1 + 5 × 9 = 46 bytes.
    EXPECT_EQ(received()[3].size(), 46);
    EXPECT_FALSE(MainForm->Sign().ShortScheduleRows);
}

} // namespace
