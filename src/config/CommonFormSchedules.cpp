// The weekly schedule grids of the general-parameters dialog: adding and
// clearing switch points, the sort, and the grids' part of the reading and
// writing chains.
#include "config/CommonForm.h"
#include "link/ControllerLink.h"

#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/HolidayForm.h"
#include "config/HolidayRecord.h"
#include "config/ScheduleRecord.h"
#include "config/StringGrid.h"
#include "link/CommandCodes.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

using namespace GridRows::Schedule;

// Put in the time cell when the picker's time is invalid; after a record fails to decode it is
// also what the next failure logs as the time before it.
const QString ConversionErrorText = QStringLiteral("Conversion Error");

// The grid, its log tag and the reply that follows, by reply or write code.
struct DayGrid
{
    // The grid that the decoded records of this day go into.
    StringGrid* grid;
    // The number written in brackets in the conversion-error log line: 2, 3 and 4 for weekday,
    // Saturday and Sunday.
    int logTag;
};

} // namespace

// The picker's format also formats the time text of added and of decoded rows, so both show alike.
QString TCommonForm::scheduleTimeFormat() const
{
    return TimePicker->displayFormat();
}

bool TCommonForm::GridWeekdayMouseWheelUp()
{
    // The wheel neither scrolls nor moves the selection in these grids.
    return true;
}

// Sorts only the data rows below the header and writes them back; the special-days form uses it as
// well.
void TCommonForm::SortGridRows(StringGrid* grid, int keyColumn)
{
    std::vector<GridRow> rows = grid->DataRows();
    GridRows::Sort(rows, keyColumn);
    grid->SetDataRows(rows);
}

// Turning the box off disables the schedule controls and empties all three grids, so what they
// held is lost and does not come back when the box is turned on again.
void TCommonForm::CheckBoxAdvClick()
{
    const bool on = CheckBoxAdv->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{GridWeekday, GridSaturday, GridSunday, NapokComboBox,
                                                            ButtonAdd, TimePicker, ButtonClearWeek, ButtonClearSatur,
                                                            ButtonClearSun, ButtonSpecDays})
        control->setEnabled(on);
    for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday}) {
        QPalette p = grid->palette();
        // Disabled grids get the dialog's Midlight colour, enabled ones its Base colour.
        p.setColor(QPalette::Base, on ? palette().color(QPalette::Base) : palette().color(QPalette::Midlight));
        grid->setPalette(p);
        if (!on)
            grid->ClearDataRows();
    }
}

void TCommonForm::ButtonClearWeekClick()
{
    // Row 0 is the header, so a selection there clears nothing; the sort runs either way.
    if (GridWeekday->Row() > 0)
        GridWeekday->ClearRow(GridWeekday->Row());
    SortGridRows(GridWeekday, KeyColumn);
}

void TCommonForm::ButtonClearSaturClick()
{
    if (GridSaturday->Row() > 0)
        GridSaturday->ClearRow(GridSaturday->Row());
    SortGridRows(GridSaturday, KeyColumn);
}

void TCommonForm::ButtonClearSunClick()
{
    if (GridSunday->Row() > 0)
        GridSunday->ClearRow(GridSunday->Row());
    SortGridRows(GridSunday, KeyColumn);
}

// Returns false only when the time is already in the grid; it returns true both when the point was
// placed and when the grid was full, the full message having been shown. Data row i is grid row
// FixedRows() + i.
bool TCommonForm::placeSwitchPoint(StringGrid* grid, const QString& fullText, const GridRow& point, int hour,
                                   int minute)
{
    Prompter& prompter = Services::prompter();
    std::vector<GridRow> rows = grid->DataRows();
    // A stored row whose hidden time is unreadable cannot be compared: it goes.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row with no time is free and has nothing to check.
        if (rows[i][Time].isEmpty())
            continue;
        if (!GridRows::CellInt(rows[i][Hour]) || !GridRows::CellInt(rows[i][Minute])) {
            grid->ClearRow(grid->FixedRows() + static_cast<int>(i));
            // Blanked in the copy as well, so the search below ignores it and FirstFreeRow can
            // hand out its slot.
            rows[i] = GridRow();
            prompter.message(WeeklyDataError);
        }
    }
    // The whole grid is looked at: a gap left by the sign must not hide a time further down.
    if (GridRows::FindScheduleTime(rows, hour, minute) >= 0)
        return false;
    const int free = GridRows::FirstFreeRow(rows);
    if (free < 0) {
        prompter.message(fullText);
        return true;
    }
    // Example: with one fixed row and data row 3 as the first free one, the point goes into grid
    // row 4.
    grid->SetRowCells(grid->FixedRows() + free, point);
    return true;
}

// Builds one switch point from the time picker, the speed edits and the mode list, and places it
// into the grid or grids the day list names. Every exit after the parameter-order check sorts all
// three grids.
void TCommonForm::ButtonAddClick()
{
    Prompter& prompter = Services::prompter();
    StringGrid* const grids[] = {GridWeekday, GridSaturday, GridSunday};
    const QString fullTexts[] = {WeeklyClockWeekdayWarning, WeeklyClockSaturdayWarning, WeeklyClockSundayWarning};
    const auto sortAll = [&] {
        for (StringGrid* grid : grids)
            SortGridRows(grid, KeyColumn);
    };
    // A failed order check returns before anything is added or sorted.
    if (!CheckParameterOrder(true))
        return;
    const QTime time = TimePicker->time();
    QString timeText = time.toString(scheduleTimeFormat());
    if (!time.isValid()) {
        prompter.message(MainForm->Texts().DateConvError);
        timeText = ConversionErrorText;
    }
    const std::optional<int> hour = GridRows::CellInt(time.toString(QStringLiteral("HH")));
    const std::optional<int> minute = GridRows::CellInt(time.toString(QStringLiteral("mm")));

    std::vector<int> targets;
    // Index 0 adds to all three days, 1 to 3 to the weekday, Saturday or Sunday grid alone; any
    // other index, such as -1 with nothing selected, adds nothing.
    switch (NapokComboBox->currentIndex()) {
    case 0:
        for (StringGrid* grid : grids) {
            // When all three days are chosen, a single grid whose last row is taken stops the
            // whole add, so the three days stay alike.
            if (!grid->Cells(Time, grid->RowCount() - 1).isEmpty()) {
                prompter.message(WeeklyInsertError);
                sortAll();
                return;
            }
        }
        targets = {0, 1, 2};
        break;
    case 1: targets = {0}; break;
    case 2: targets = {1}; break;
    case 3: targets = {2}; break;
    default: sortAll(); return;
    }
    if (!hour || !minute) {
        prompter.message(WeeklyUserDataError);
        sortAll();
        return;
    }

    // One empty cell per column first, so every column index below is valid.
    GridRow point;
    for (int c = 0; c < Columns; ++c)
        point.append(QString());
    point[Time] = timeText;
    point[Hour] = time.toString(QStringLiteral("HH"));
    point[Minute] = time.toString(QStringLiteral("mm"));
    point[SpeedMin] = EditSpeedMin->text();
    point[SpeedLimit] = EditSpeedLimit->text();
    point[SpeedFlash] = EditSpeedFlash->text();
    point[SpeedMax] = EditSpeedMax->text();
    point[SlowDown] = EditSlowDown->text();
    const int mode = ModeSelect->currentIndex();
    point[ModeName] = mode >= 0 ? ModeSelect->itemText(mode) : QString();
    // With no mode selected the row holds an empty mode name and index -1.
    point[ModeIndex] = QString::number(mode);
    // Signs with short schedule rows have no dot-flash field, so NoDotFlash fills that cell.
    point[DotFlash] = MainForm->Sign().ShortScheduleRows ? NoDotFlash : EditDotFlash->text();

    // A duplicate in one grid does not stop the others: with all three days chosen and 07:30
    // already on Saturday, the weekday and Sunday grids still get it, and the message is shown
    // once.
    bool duplicate = false;
    for (const int t : targets) {
        if (!placeSwitchPoint(grids[t], fullTexts[t], point, *hour, *minute))
            duplicate = true;
    }
    if (duplicate)
        prompter.message(WeeklyAlreadyExistsR1 + QStringLiteral("\n\n") + WeeklyAlreadyExistsR2 + QStringLiteral("\n") +
                         WeeklyAlreadyExistsR3);
    sortAll();
}

// Decodes only the reply the parameter chain is waiting for, and clears that wait so the same code
// is not taken twice; false tells the caller the reply was not this one. Any awaited code other
// than the weekday and Saturday ones fills the Sunday grid.
bool TCommonForm::DecodeSchedule(const ReplyPayload& reply)
{
    const uint8_t code = reply.code();
    if (code != MainForm->Link().Exchange().AwaitedChainReply)
        return false;
    MainForm->Link().Exchange().AwaitedChainReply = 0;
    const DayGrid day = code == Reply::WeekdaySchedule    ? DayGrid{GridWeekday, 2}
                        : code == Reply::SaturdaySchedule ? DayGrid{GridSaturday, 3}
                                                          : DayGrid{GridSunday, 4};
    const bool shortRows = MainForm->Sign().ShortScheduleRows;
    const QByteArray& bytes = reply.bytes();
    const DaySchedule records =
        ::DecodeSchedule(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                       shortRows ? ScheduleRecord::ShortSize : ScheduleRecord::FullSize);
    const QStringList modes = ModeNames();
    QString previous;
    for (int n = 0; n < ScheduleRecord::PerDay; ++n) {
        const ScheduleRecord& record = records[static_cast<size_t>(n)];
        // Record n goes to grid row n + 1 below the header; an unused record leaves its row as it
        // was.
        if (!record.Used)
            continue;
        GridRow row = day.grid->RowCells(n + 1);
        QString timeText;
        if (GridRows::ScheduleIntoRow(record, row, modes, shortRows, scheduleTimeFormat(), timeText)) {
            previous = timeText;
        } else {
            MainForm->Prompts().message(MainForm->Texts().DateConvError);
            // The log names the last time decoded well before this record, empty when the first
            // used record fails.
            MainForm->WriteLog(QStringLiteral("Conversion Error [%1]: %2\r\n").arg(day.logTag).arg(previous));
            previous = ConversionErrorText;
        }
        day.grid->SetRowCells(n + 1, row);
    }
    return true;
}

// The payload goes to the special-days form whether or not that form is shown.
bool TCommonForm::DecodeSpecialDays(const ReplyPayload& reply)
{
    if (reply.code() != MainForm->Link().Exchange().AwaitedChainReply)
        return false;
    MainForm->Link().Exchange().AwaitedChainReply = 0;
    SpecDaysForm->DecodeReply(reply);
    return true;
}

// The first row that fails to convert decides the message; the schedule grids are checked before
// the special days, and no message means everything converts.
std::optional<QString> TCommonForm::CheckGridsForWrite() const
{
    for (const StringGrid* grid : {GridWeekday, GridSaturday, GridSunday}) {
        for (const GridRow& row : grid->DataRows()) {
            if (!GridRows::ScheduleFromRow(row))
                return WeeklyDataError;
        }
    }
    for (const GridRow& row : SpecDaysForm->GridSpecDays->DataRows()) {
        if (!GridRows::SpecialDayFromRow(row))
            return MainForm->Texts().DateConvError;
    }
    return std::nullopt;
}

// Builds the write command for the special days or for one day's schedule; any code other than the
// special-day, weekday and Saturday codes builds the Sunday schedule. An empty array means a row
// failed to convert.
QByteArray TCommonForm::BuildScheduleWrite(uint8_t code) const
{
    std::vector<uint8_t> command;
    if (code == Cmd::WriteSpecialDays) {
        SpecialDays days{};
        const std::vector<GridRow> rows = SpecDaysForm->GridSpecDays->DataRows();
        // Only as many rows as there are records are sent; records without a row stay
        // value-initialised.
        for (std::size_t i = 0; i < days.size() && i < rows.size(); ++i) {
            const auto day = GridRows::SpecialDayFromRow(rows[i]);
            if (!day)
                return {};
            days[i] = *day;
        }
        command = EncodeSpecialDays(days);
    } else {
        const StringGrid* grid = code == Cmd::WriteWeekdaySchedule    ? GridWeekday
                                 : code == Cmd::WriteSaturdaySchedule ? GridSaturday
                                                                      : GridSunday;
        DaySchedule records{};
        const std::vector<GridRow> rows = grid->DataRows();
        for (std::size_t i = 0; i < records.size() && i < rows.size(); ++i) {
            const auto record = GridRows::ScheduleFromRow(rows[i]);
            if (!record)
                return {};
            records[i] = *record;
        }
        command = EncodeSchedule(
            code, records, MainForm->Sign().ShortScheduleRows ? ScheduleRecord::ShortSize : ScheduleRecord::FullSize);
    }
    // The command's bytes copied into the array the link sends.
    return QByteArray(reinterpret_cast<const char*>(command.data()), static_cast<qsizetype>(command.size()));
}
