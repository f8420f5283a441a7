/*
 * A dialog listing special days in a grid of ten data rows under a header, filled either from a
 * calendar and a day-type list or from the sign's reply. Each row holds a visible date and day
 * name plus hidden year, month, day and type-code columns, which are what the schedule writer
 * converts. FormCreate has to run before use: it sets the captions, fills the day-type list that
 * DayNames and DecodeReply read, and sizes the grid. Adding a date either updates that date's row
 * or takes the first free row, and the rows are then sorted.
 */
#include "config/HolidayForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/QtLanguage.h"
#include "app/Services.h"
#include "config/CommonForm.h"
#include "config/HolidayRecord.h"
#include "config/StringGrid.h"
#include "link/ReplyPayload.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

using namespace GridRows::SpecialDay;

// Ten data rows and the header; record n of a reply goes to grid row n + 1.
constexpr int GridRowsWithHeader = 11;
constexpr int RowHeight = 18;
constexpr int DateColumnWidth = 86;
constexpr int DayColumnWidth = 80;
// The index of the Sunday entry in the day-type list, which FormCreate preselects.
constexpr int SundayIndex = 2;
// The sign keeps the year in two digits.
const QDate FirstStorableDay(2000, 1, 1);
// With a two-digit year counted from 2000, 2099 is the last year that fits.
const QDate LastStorableDay(2099, 12, 31);
const QString ConversionErrorText = QStringLiteral("Conversion Error");

} // namespace

TSpecDaysForm::TSpecDaysForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Special days"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    LabelSpecDays = new QLabel(QStringLiteral("Special days"), this);
    GridSpecDays = new StringGrid(Columns, GridRowsWithHeader, 1, this);
    GridSpecDays->setAccessibleName(LabelSpecDays->text());
    LabelSpecDays->setBuddy(GridSpecDays);
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    MonthCalendar1 = new QCalendarWidget(Panel1);
    // The calendar cannot select a date the sign could not store.
    MonthCalendar1->setDateRange(FirstStorableDay, LastStorableDay);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    SpecDaysComboBox = new QComboBox(Panel1);
    ButtonAdd = new QPushButton(QStringLiteral("Add"), Panel1);
    ButtonClear = new QPushButton(QStringLiteral("Clear"), this);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {ButtonAdd, ButtonClear, ButtonClose})
        b->setAutoDefault(false);

    auto* panel = new QVBoxLayout(Panel1);
    panel->addWidget(MonthCalendar1);
    auto* add = new QHBoxLayout;
    add->addWidget(SpecDaysComboBox, 1);
    add->addWidget(ButtonAdd);
    panel->addLayout(add);

    auto* list = new QVBoxLayout;
    list->addWidget(LabelSpecDays);
    list->addWidget(GridSpecDays);
    list->addWidget(ButtonClear, 0, Qt::AlignLeft);
    list->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(list);
    columns->addWidget(Panel1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(ButtonClose, 0, Qt::AlignRight);
    all->setSizeConstraint(QLayout::SetFixedSize);

    const auto on = [this](QPushButton* button, void (TSpecDaysForm::*handler)()) {
        // Each button runs its member handler through runGuarded.
        connect(button, &QPushButton::clicked, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    on(ButtonAdd, &TSpecDaysForm::ButtonAddClick);
    on(ButtonClear, &TSpecDaysForm::ButtonClearClick);
    on(ButtonClose, &TSpecDaysForm::ButtonCloseClick);
    connect(GridSpecDays, &QTableWidget::cellClicked, this, [this] { runGuarded([this] { GridSpecDaysClick(); }); });
}

void TSpecDaysForm::FormCreate()
{
    // Passing the current flags keeps the form a window of its own after re-parenting, where
    // setParent alone would make it a child widget.
    if (CommonForm)
        setParent(CommonForm, windowFlags());
    const LangTexts lang;
    lang.caption(this, QStringLiteral("SpecDaysFormCaption"));
    lang.caption(ButtonClose, QStringLiteral("SpecDaysButtonClose"));
    lang.caption(LabelSpecDays, QStringLiteral("LabelSpecDays"));
    // Set again because the label's caption has just changed.
    GridSpecDays->setAccessibleName(LabelSpecDays->text());
    lang.caption(ButtonAdd, QStringLiteral("SpecDaysButtonAdd"));
    lang.caption(ButtonClear, QStringLiteral("SpecDaysClear"));
    GridSpecDays->SetCell(Date, 0, lang.text(QStringLiteral("GridLabelSpecDaysDate"), QString()));
    GridSpecDays->SetCell(DayName, 0, lang.text(QStringLiteral("GridLabelSpecDaysDay"), QString()));
    SpecDaysComboBox->clear();
    SpecDaysComboBox->addItems({lang.text(QStringLiteral("DayWeekday"), QStringLiteral("Weekdays")),
                                lang.text(QStringLiteral("DaySaturday"), QStringLiteral("Saturday")),
                                lang.text(QStringLiteral("DaySunday"), QStringLiteral("Sunday"))});
    SpecDaysComboBox->setCurrentIndex(SundayIndex);
    // The list and the calendar take their accessible names from the header cells set just above.
    SpecDaysComboBox->setAccessibleName(GridSpecDays->Cells(DayName, 0));
    MonthCalendar1->setAccessibleName(GridSpecDays->Cells(Date, 0));
    // Month and day names in the program's language.
    MonthCalendar1->setLocale(QtLanguage::locale(lang.language()));
    SpecialDaysWarning = lang.text(QStringLiteral("SpecialDaysWarning"), QString());
    // The calendar opens on today's date as the clock service gives it.
    MonthCalendar1->setSelectedDate(Services::clock().now().date());

    GridSpecDays->setColumnWidth(Date, DateColumnWidth);
    GridSpecDays->setColumnWidth(DayName, DayColumnWidth);
    // The machine values are not for the eye.
    for (int c = Year; c <= TypeCode; ++c)
        GridSpecDays->SetColWidth(c, 0);
    for (int r = 0; r < GridRowsWithHeader; ++r)
        GridSpecDays->setRowHeight(r, RowHeight);
    // Only the date and day-name columns count toward the width, since the hidden columns are zero
    // wide.
    GridSpecDays->setFixedSize(DateColumnWidth + DayColumnWidth + 2 * GridSpecDays->frameWidth(),
                               RowHeight * GridRowsWithHeader + 2 * GridSpecDays->frameWidth());
}

QStringList TSpecDaysForm::DayNames() const
{
    QStringList names;
    for (int i = 0; i < SpecDaysComboBox->count(); ++i)
        names.append(SpecDaysComboBox->itemText(i));
    return names;
}

void TSpecDaysForm::ButtonAddClick()
{
    const QDate date = MonthCalendar1->selectedDate();
    // The visible date uses the locale's short format; the hidden cells hold two-digit parts.
    QString dateText = date.toString(Services::locale().shortDateFormat());
    if (!date.isValid()) {
        Services::prompter().message(MainForm->Texts().DateConvError);
        dateText = ConversionErrorText;
    }
    const QString yy = date.toString(QStringLiteral("yy"));
    const QString mm = date.toString(QStringLiteral("MM"));
    const QString dd = date.toString(QStringLiteral("dd"));
    std::vector<GridRow> rows = GridSpecDays->DataRows();
    // A date is listed once, wherever it stands: adding it again changes its day type.
    int target = GridRows::FindSpecialDate(rows, GridRows::CellInt(yy).value_or(-1), GridRows::CellInt(mm).value_or(-1),
                                           GridRows::CellInt(dd).value_or(-1));
    if (target < 0)
        target = GridRows::FirstFreeRow(rows);
    // A full list with a new date only shows the warning; the rows are still sorted and written
    // back.
    if (target < 0) {
        Services::prompter().message(SpecialDaysWarning);
    } else {
        GridRow& row = rows[static_cast<size_t>(target)];
        // Pads a short row so every column index below is valid.
        while (row.size() < Columns)
            row.append(QString());
        const int type = SpecDaysComboBox->currentIndex();
        row[Date] = dateText;
        row[DayName] = type >= 0 ? SpecDaysComboBox->itemText(type) : QString();
        row[Year] = yy;
        row[Month] = mm;
        row[Day] = dd;
        // With no type selected the day name is cleared but an earlier type code stays in the row.
        if (type >= 0)
            row[TypeCode] = QString::number(GridRows::SpecialDayTypeCode(type));
    }
    GridRows::Sort(rows, KeyColumn);
    GridSpecDays->SetDataRows(rows);
}

void TSpecDaysForm::ButtonClearClick()
{
    if (GridSpecDays->Row() > 0)
        GridSpecDays->ClearRow(GridSpecDays->Row());
    // The general-parameters dialog's sort, reached through its class.
    TCommonForm::SortGridRows(GridSpecDays, KeyColumn);
}

void TSpecDaysForm::GridSpecDaysClick()
{
    // A click in any cell selects the whole row, which ButtonClearClick then clears through Row().
    GridSpecDays->SelectRow(GridSpecDays->currentRow());
}

void TSpecDaysForm::ButtonCloseClick()
{
    close();
}

// Unused records leave their rows as they were; the day names come from DayNames, so the type list
// must already be filled.
void TSpecDaysForm::DecodeReply(const ReplyPayload& reply)
{
    const QByteArray& bytes = reply.bytes();
    const SpecialDays days =
        DecodeSpecialDays(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    const QStringList names = DayNames();
    const QString format = Services::locale().shortDateFormat();
    QString previous;
    for (int n = 0; n < SpecialDayRecord::Count; ++n) {
        const SpecialDayRecord& day = days[static_cast<size_t>(n)];
        if (!day.Used)
            continue;
        GridRow row = GridSpecDays->RowCells(n + 1);
        QString dateText;
        if (GridRows::SpecialDayIntoRow(day, row, names, format, dateText)) {
            previous = dateText;
        } else {
            MainForm->Prompts().message(MainForm->Texts().DateConvError);
            // Tag 5 marks the special days in the log, beside 2 to 4 for the schedules; the log
            // shows the last date decoded well before the failure.
            MainForm->WriteLog(QStringLiteral("Conversion Error [5]: %1\r\n").arg(previous));
            previous = ConversionErrorText;
        }
        GridSpecDays->SetRowCells(n + 1, row);
    }
}
