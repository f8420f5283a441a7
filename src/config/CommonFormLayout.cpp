// The general-parameters dialog: its controls, their layout, names and texts.
#include "config/CommonForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/PickerFormats.h"
#include "config/CommonFormParts.h"
#include "config/DialogParts.h"
#include "config/GeneralParameterBlock.h"
#include "config/RadioGroup.h"
#include "config/SpeedAxisPicture.h"
#include "config/StringGrid.h"
#include "shell/LogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <tuple>

using namespace CommonFormParts;

namespace {

// The same three-character limit applies to every number edit, the intensities included.
constexpr int SpeedEditLength = 3;
constexpr int GridColumns = GridRows::Schedule::Columns;
// The six rows include row 0, which applyTexts fills with the column headers.
constexpr int GridRowsWithHeader = 6;
// Used both for each row and by fitGrid's height sum, so the grid is sized to exactly its rows.
constexpr int GridRowHeight = 18;
constexpr int NarrowColumn = 40;
constexpr int WideColumn = 50;
constexpr int ModeColumn = 64;

QLineEdit* numberEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaxLength(SpeedEditLength);
    edit->setFixedWidth(48);
    return edit;
}

// The font is scaled to 85 percent, so a 10-point font becomes 8.5 points.
StringGrid* scheduleGrid(QWidget* parent)
{
    auto* grid = new StringGrid(GridColumns, GridRowsWithHeader, 1, parent);
    for (int r = 0; r < GridRowsWithHeader; ++r)
        grid->setRowHeight(r, GridRowHeight);
    for (int c = 0; c < GridColumns; ++c)
        grid->setColumnWidth(c, NarrowColumn);
    QFont small = grid->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    grid->setFont(small);
    return grid;
}

// The width is the two frame edges plus every visible column. Hidden columns and those set to
// width 0 in FormCreate add nothing. The height assumes every row is GridRowHeight: with a 1-pixel
// frame and six rows, 2 + 108 = 110. This size is then fixed for the layout.
void fitGrid(StringGrid* grid)
{
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c)
        width += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    grid->setFixedSize(width, 2 * grid->frameWidth() + GridRowHeight * grid->rowCount());
}

} // namespace

// connectHandlers needs the widgets made by buildLayout, so the order matters. Object names, texts
// and the starting state come later, in FormCreate.
TCommonForm::TCommonForm(QWidget* parent)
    : TForm(parent)
{
    buildLayout();
    connectHandlers();
}

// The captions here are English defaults. applyTexts replaces them once FormCreate has given the
// controls their names.
void TCommonForm::buildLayout()
{
    setWindowTitle(QStringLiteral("General parameters"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupIdentify = new QGroupBox(QStringLiteral("Identification"), this);
    EditIdentify = new QLineEdit(GroupIdentify);
    // The edit cannot take more characters than the identification block holds.
    EditIdentify->setMaxLength(static_cast<int>(GeneralParameterBlock::IdentificationLength));
    EditIdentify->setAccessibleName(QStringLiteral("Identification"));
    (new QHBoxLayout(GroupIdentify))->addWidget(EditIdentify);

    RadioUnit = new RadioGroup({QStringLiteral("kmh"), QStringLiteral("mph")}, this);
    RadioUnit->setTitle(QStringLiteral("Unit"));
    // kmh is checked at the start.
    RadioUnit->Button(0)->setChecked(true);

    GroupLightInt = new QGroupBox(QStringLiteral("Light intensity"), this);
    // Created in the order they stand, so Tab goes from Minimum to Maximum.
    LabelIntensityMin = new QLabel(QStringLiteral("Minimum"), GroupLightInt);
    EditIntensityMin = numberEdit(GroupLightInt, QStringLiteral("1"));
    LabelIntensityMax = new QLabel(QStringLiteral("Maximum"), GroupLightInt);
    EditIntensityMax = numberEdit(GroupLightInt, QStringLiteral("100"));
    auto* light = new QHBoxLayout(GroupLightInt);
    light->addWidget(LabelIntensityMin);
    light->addWidget(EditIntensityMin);
    light->addSpacing(16);
    light->addWidget(LabelIntensityMax);
    light->addWidget(EditIntensityMax);
    light->addStretch();

    GroupSpeed = new QGroupBox(QStringLiteral("Speed"), this);
    auto* speed = new QGridLayout(GroupSpeed);
    // Every unit label starts as "kmh". Rows are created top to bottom, so Tab follows Dmin, Si,
    // Tr, Fl, Dmax, Af.
    const auto speedRow = [&](int row, QLabel*& label, const char* caption, QLineEdit*& edit, QLabel*& unit) {
        label = new QLabel(QString::fromLatin1(caption), GroupSpeed);
        edit = numberEdit(GroupSpeed, QStringLiteral("0"));
        unit = new QLabel(QStringLiteral("kmh"), GroupSpeed);
        speed->addWidget(label, row, 0);
        speed->addWidget(edit, row, 1);
        speed->addWidget(unit, row, 2);
    };
    speedRow(0, LabelSpeedMin, "Display on (Dmin)", EditSpeedMin, Unit1);
    speedRow(1, LabelSpeedLimit, "Speed limit (Si)", EditSpeedLimit, Unit2);
    speedRow(2, LabelSlowDown, "Tolerance (Tr)", EditSlowDown, Unit5);
    speedRow(3, LabelSpeedFlash, "Flashing limit (Fl)", EditSpeedFlash, Unit3);
    speedRow(4, LabelSpeedMax, "Display upper limit (Dmax)", EditSpeedMax, Unit4);
    speedRow(5, LabelDotFlash, "Auxiliary flash (Af)", EditDotFlash, Unit6);
    CheckDotFlash = new QCheckBox(QStringLiteral("Constant blinking"), GroupSpeed);
    // The checkbox stands beside the auxiliary flash edit. The stretch on column 3 keeps the edits
    // at their fixed width.
    speed->addWidget(CheckDotFlash, 5, 3);
    speed->setColumnStretch(3, 1);

    LabelMode = new QLabel(QStringLiteral("Mode"), this);
    ModeSelect = new QComboBox(this);
    // The modes are named in English here; applyTexts renames them with the mode label of the
    // dialog's language.
    for (int m = 0; m < BaseModes; ++m)
        ModeSelect->addItem(modeName(QStringLiteral("Mode"), m));
    ModeSelect->setCurrentIndex(0);
    ButtonMode = new QPushButton(QStringLiteral("?"), this);
    ButtonMode->setAccessibleName(QStringLiteral("Mode table"));
    ButtonMode->setFixedWidth(32);

    ImageEn = new QLabel(this);
    ImageHu = new QLabel(this);
    // Both pictures are built; applyTexts shows exactly one of them by language.
    ImageEn->setPixmap(SpeedAxisPicture(QStringLiteral("En")));
    ImageHu->setPixmap(SpeedAxisPicture(QStringLiteral("Hu")));
    ImageEn->setFixedSize(440, 49);
    ImageHu->setFixedSize(440, 49);

    CheckBoxAdv = new QCheckBox(QStringLiteral("Schedule on"), this);
    CheckBoxAdv->setChecked(true);
    const auto gridBlock = [this](QLabel*& label, const char* caption, StringGrid*& grid, QPushButton*& clear) {
        label = new QLabel(QString::fromLatin1(caption), this);
        grid = scheduleGrid(this);
        clear = new QPushButton(QStringLiteral("Clear"), this);
        // The accessible name is the English caption until applyTexts sets it again in the
        // language in use.
        grid->setAccessibleName(label->text());
    };
    gridBlock(LabelGridWeekday, "Weekdays", GridWeekday, ButtonClearWeek);
    gridBlock(LabelGridSaturday, "Saturday", GridSaturday, ButtonClearSatur);
    gridBlock(LabelGridSunday, "Sunday", GridSunday, ButtonClearSun);
    // Its day entries are added in applyTexts.
    NapokComboBox = new QComboBox(this);
    TimePicker = new QTimeEdit(this);
    ButtonAdd = new QPushButton(QStringLiteral("Add"), this);
    ButtonSpecDays = new QPushButton(QStringLiteral("Special days..."), this);

    ButtonRead = new QPushButton(QStringLiteral("Read"), this);
    ButtonWrite = new QPushButton(QStringLiteral("Write"), this);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    // No button becomes the default when it gets focus, so Enter does not press whichever button
    // was last focused.
    for (QPushButton* b : {ButtonMode, ButtonAdd, ButtonClearWeek, ButtonClearSatur, ButtonClearSun, ButtonSpecDays,
                           ButtonRead, ButtonWrite, ButtonClose})
        b->setAutoDefault(false);

    // Left: the parameters; right: the schedules; the buttons below.
    auto* left = new QVBoxLayout;
    left->addWidget(GroupIdentify);
    left->addWidget(RadioUnit);
    left->addWidget(GroupLightInt);
    left->addWidget(GroupSpeed);
    auto* mode = new QHBoxLayout;
    mode->addWidget(LabelMode);
    mode->addWidget(ModeSelect, 1);
    mode->addWidget(ButtonMode);
    left->addLayout(mode);
    left->addWidget(ImageEn);
    left->addWidget(ImageHu);
    left->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(CheckBoxAdv);
    const auto addGrid = [right](QLabel* label, StringGrid* grid, QPushButton* clear) {
        auto* head = new QHBoxLayout;
        head->addWidget(label);
        head->addStretch();
        head->addWidget(clear);
        right->addLayout(head);
        right->addWidget(grid);
    };
    addGrid(LabelGridWeekday, GridWeekday, ButtonClearWeek);
    addGrid(LabelGridSaturday, GridSaturday, ButtonClearSatur);
    addGrid(LabelGridSunday, GridSunday, ButtonClearSun);
    auto* add = new QHBoxLayout;
    add->addWidget(NapokComboBox, 1);
    add->addWidget(TimePicker);
    add->addWidget(ButtonAdd);
    right->addLayout(add);
    right->addWidget(ButtonSpecDays, 0, Qt::AlignLeft);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(12);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonRead);
    buttons->addWidget(ButtonWrite);
    buttons->addWidget(ButtonClose);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized. This depends on the fixed sizes
    // fitGrid gives the grids.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // Screen readers name each control by its label.
    LabelIntensityMax->setBuddy(EditIntensityMax);
    LabelIntensityMin->setBuddy(EditIntensityMin);
    LabelSpeedMin->setBuddy(EditSpeedMin);
    LabelSpeedLimit->setBuddy(EditSpeedLimit);
    LabelSpeedFlash->setBuddy(EditSpeedFlash);
    LabelSpeedMax->setBuddy(EditSpeedMax);
    LabelSlowDown->setBuddy(EditSlowDown);
    LabelDotFlash->setBuddy(EditDotFlash);
    LabelMode->setBuddy(ModeSelect);
    LabelGridWeekday->setBuddy(GridWeekday);
    LabelGridSaturday->setBuddy(GridSaturday);
    LabelGridSunday->setBuddy(GridSunday);
}

void TCommonForm::connectHandlers()
{
    const auto on = [this](QPushButton* button, void (TCommonForm::*handler)()) {
        // Every button runs its handler inside runGuarded, like the edit exits in eventFilter.
        connect(button, &QPushButton::clicked, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    on(ButtonRead, &TCommonForm::ButtonReadClick);
    on(ButtonWrite, &TCommonForm::ButtonWriteClick);
    on(ButtonClose, &TCommonForm::ButtonCloseClick);
    on(ButtonMode, &TCommonForm::ButtonModeClick);
    on(ButtonSpecDays, &TCommonForm::ButtonSpecDaysClick);
    on(ButtonAdd, &TCommonForm::ButtonAddClick);
    on(ButtonClearWeek, &TCommonForm::ButtonClearWeekClick);
    on(ButtonClearSatur, &TCommonForm::ButtonClearSaturClick);
    on(ButtonClearSun, &TCommonForm::ButtonClearSunClick);
    // toggled also fires when code calls setChecked. This is why SetDotFlash and FormCreate block
    // the box's signals before setting it.
    connect(CheckDotFlash, &QCheckBox::toggled, this, [this] { runGuarded([this] { CheckDotFlashClick(); }); });
    connect(CheckBoxAdv, &QCheckBox::toggled, this, [this] { runGuarded([this] { CheckBoxAdvClick(); }); });
    // activated fires only on a user's choice, so setCurrentIndex from code does not run
    // ModeSelectChange.
    connect(ModeSelect, &QComboBox::activated, this, [this] { runGuarded([this] { ModeSelectChange(); }); });
    RadioUnit->OnClick = [this] { runGuarded([this] { RadioUnitClick(); }); };
    for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday})
        grid->OnMouseWheel = [this] { return GridWeekdayMouseWheelUp(); };
    // These are the nine edits listed in eventFilter. An edit left out here would never have its
    // exit check run.
    for (QLineEdit* edit : {EditIdentify, EditIntensityMax, EditIntensityMin, EditSpeedMin, EditSpeedLimit,
                            EditSpeedFlash, EditSpeedMax, EditSlowDown, EditDotFlash})
        edit->installEventFilter(this);
}

// Texts are looked up by object name, so FormCreate must name the controls before this runs. Every
// text has an English default for a missing entry. Calling it again rebuilds the lists instead of
// appending to them.
void TCommonForm::applyTexts()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("CommonFormCaption"));
    for (QWidget* control : std::initializer_list<QWidget*>{GroupIdentify, RadioUnit, GroupLightInt, GroupSpeed,
                                                            CheckBoxAdv, ButtonAdd, ButtonSpecDays})
        lang.caption(control, control->objectName());
    for (QLabel* label : {LabelIntensityMax, LabelIntensityMin, LabelSpeedMin, LabelSpeedMax, LabelSpeedLimit,
                          LabelSpeedFlash, LabelSlowDown, LabelDotFlash, LabelMode})
        lang.caption(label, label->objectName(), QStringLiteral(":"));
    lang.caption(LabelGridWeekday, QStringLiteral("GridLabelWeekday"));
    lang.caption(LabelGridSaturday, QStringLiteral("GridLabelSaturday"));
    lang.caption(LabelGridSunday, QStringLiteral("GridLabelSunday"));
    lang.caption(ButtonRead, QStringLiteral("CommonButtonRead"));
    lang.caption(ButtonWrite, QStringLiteral("CommonButtonWrite"));
    lang.caption(ButtonClose, QStringLiteral("CommonButtonClose"));
    // What a screen reader says of the edit and of the "?" button, in the language in use.
    EditIdentify->setAccessibleName(FieldName(GroupIdentify->title()));
    ButtonMode->setAccessibleName(lang.text(QStringLiteral("ButtonModeName"), ButtonMode->accessibleName()));
    // Three buttons of one text: a screen reader hears which grid each clears.
    for (auto [clear, label, grid] : {std::tuple{ButtonClearWeek, LabelGridWeekday, GridWeekday},
                                      std::tuple{ButtonClearSatur, LabelGridSaturday, GridSaturday},
                                      std::tuple{ButtonClearSun, LabelGridSunday, GridSunday}}) {
        clear->setText(lang.text(QStringLiteral("ButtonClear"), QStringLiteral("Clear")));
        // For example "Clear: Saturday", so the three buttons of one text can be told apart.
        clear->setAccessibleName(clear->text() + QStringLiteral(": ") + withoutColon(label->text()));
        grid->setAccessibleName(label->text());
    }
    CheckDotFlash->setText(lang.text(QStringLiteral("CheckDotFlash"), QStringLiteral("Constant blinking")));
    // This is the message every speed and auxiliary flash check shows.
    LabelDotFlashError = lang.text(QStringLiteral("LabelDotFlashError"), QStringLiteral("Label Dot Flash"));
    LabelDotFlashErrorC = lang.text(QStringLiteral("LabelDotFlashErrorC"), QStringLiteral("0-%d"));
    GridLabelMode = lang.text(QStringLiteral("GridLabelMode"), QStringLiteral("Mode"));
    // The mode list in the dialog's language, as the mode table names its rows.
    for (int m = 0; m < ModeSelect->count(); ++m)
        ModeSelect->setItemText(m, modeName(GridLabelMode, m));

    const char* headers[] = {"GridLabelDatum",      "GridLabelSpeedMin", "GridLabelSpeedLimit", "GridLabelSpeedFlash",
                             "GridLabelSpeedMax",   "GridLabelSlowDown", "GridLabelMode",       "GridLabelDotFlash"};
    // The eight header keys fill columns 0 to 7 of row 0 in all three grids. A missing entry
    // leaves the header empty.
    for (int c = 0; c < 8; ++c) {
        const QString header = lang.text(QString::fromLatin1(headers[c]), QString());
        for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday})
            grid->SetCell(c, 0, header);
    }
    // Cleared first so that a second call does not add the four days twice.
    NapokComboBox->clear();
    NapokComboBox->addItems({lang.text(QStringLiteral("DayAllday"), QStringLiteral("All days")),
                             lang.text(QStringLiteral("DayWeekday"), QStringLiteral("Weekdays")),
                             lang.text(QStringLiteral("DaySaturday"), QStringLiteral("Saturday")),
                             lang.text(QStringLiteral("DaySunday"), QStringLiteral("Sunday"))});
    NapokComboBox->setAccessibleName(LabelGridWeekday->text() + QStringLiteral(", ") +
                                     LabelGridSaturday->text() + QStringLiteral(", ") + LabelGridSunday->text());
    TimePicker->setDisplayFormat(lang.text(QStringLiteral("TimeFormat"), QStringLiteral("HH:mm")));
    PickerFormats::useLocaleTime(TimePicker);
    TimePicker->setAccessibleName(lang.text(QStringLiteral("GridLabelDatum"), QString()));

    WeeklyClockTimeFormat = lang.text(QStringLiteral("WeeklyClockTimeFormat"), QStringLiteral("hh:nn"));
    TimeTableWarning = lang.text(QStringLiteral("TimeTableWarning"), QStringLiteral("No time table defined"));
    OrderWarning = lang.text(QStringLiteral("OrderWarning"), QStringLiteral("Order of values are not correct"));
    // This is shown after OrderWarning in CheckParameterOrder, whenever a warn-only order fault is
    // found.
    OrderWarning2 = lang.text(QStringLiteral("OrderWarning2"), QStringLiteral("Dmin<=(Si+Tr)<=Fl<=Dmax"));
    CommonDataWarning = lang.text(QStringLiteral("CommonDataWarning"), QStringLiteral("Incorrect data"));
    DemoMode0 = lang.text(QStringLiteral("DemoMode0"), QStringLiteral("Mode 0 in demo mode is not advisable"));
    WeeklyClockWeekdayWarning = lang.text(QStringLiteral("WeeklyClockWeekdayWarning"), QString());
    WeeklyClockSaturdayWarning = lang.text(QStringLiteral("WeeklyClockSaturdayWarning"), QString());
    WeeklyClockSundayWarning = lang.text(QStringLiteral("WeeklyClockSundayWarning"), QString());
    WeeklyInsertError =
        lang.text(QStringLiteral("WeeklyInsertError"), QStringLiteral("The timetable is full. You cannot add more items"));
    WeeklyAlreadyExistsR1 =
        lang.text(QStringLiteral("WeeklyAlreadyExistsR1"), QStringLiteral("WARNING: Not all items could be added."));
    WeeklyAlreadyExistsR2 = lang.text(QStringLiteral("WeeklyAlreadyExistsR2"),
                                      QStringLiteral("One ore more tables already contain an item for the given time."));
    WeeklyAlreadyExistsR3 =
        lang.text(QStringLiteral("WeeklyAlreadyExistsR3"), QStringLiteral("Duplicate entries were not added."));
    WeeklyDataError = lang.text(QStringLiteral("WeeklyDataError"), QStringLiteral("WARNING: Data error in Schedule."));
    WeeklyUserDataError = lang.text(QStringLiteral("WeeklyUserDataError"), QStringLiteral("Invalid Schedule item."));

    // Only the exact language code "Hu" shows the Hungarian picture; every other language gets the
    // English one.
    const bool hungarian = lang.language() == QLatin1String("Hu");
    ImageHu->setVisible(hungarian);
    ImageEn->setVisible(!hungarian);
}

// The order is required. Names are set first because applyTexts finds texts by them. Column widths
// are set before fitGrid, which sums the current widths. Then the unit, the mode offers and the
// auxiliary flash get their starting state.
void TCommonForm::FormCreate()
{
    // The names the texts are found by.
    GroupIdentify->setObjectName(QStringLiteral("GroupIdentify"));
    RadioUnit->setObjectName(QStringLiteral("RadioUnit"));
    GroupLightInt->setObjectName(QStringLiteral("GroupLightInt"));
    GroupSpeed->setObjectName(QStringLiteral("GroupSpeed"));
    CheckBoxAdv->setObjectName(QStringLiteral("CheckBoxAdv"));
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonSpecDays->setObjectName(QStringLiteral("ButtonSpecDays"));
    LabelIntensityMax->setObjectName(QStringLiteral("LabelIntensityMax"));
    LabelIntensityMin->setObjectName(QStringLiteral("LabelIntensityMin"));
    LabelSpeedMin->setObjectName(QStringLiteral("LabelSpeedMin"));
    LabelSpeedMax->setObjectName(QStringLiteral("LabelSpeedMax"));
    LabelSpeedLimit->setObjectName(QStringLiteral("LabelSpeedLimit"));
    LabelSpeedFlash->setObjectName(QStringLiteral("LabelSpeedFlash"));
    LabelSlowDown->setObjectName(QStringLiteral("LabelSlowDown"));
    LabelDotFlash->setObjectName(QStringLiteral("LabelDotFlash"));
    LabelMode->setObjectName(QStringLiteral("LabelMode"));
    EditIdentify->setObjectName(QStringLiteral("EditIdentify"));
    EditIntensityMax->setObjectName(QStringLiteral("EditIntensityMax"));
    EditIntensityMin->setObjectName(QStringLiteral("EditIntensityMin"));
    EditSpeedMin->setObjectName(QStringLiteral("EditSpeedMin"));
    EditSpeedLimit->setObjectName(QStringLiteral("EditSpeedLimit"));
    EditSpeedFlash->setObjectName(QStringLiteral("EditSpeedFlash"));
    EditSpeedMax->setObjectName(QStringLiteral("EditSpeedMax"));
    EditSlowDown->setObjectName(QStringLiteral("EditSlowDown"));
    EditDotFlash->setObjectName(QStringLiteral("EditDotFlash"));
    CheckDotFlash->setObjectName(QStringLiteral("CheckDotFlash"));
    ModeSelect->setObjectName(QStringLiteral("ModeSelect"));
    applyTexts();

    NapokComboBox->setCurrentIndex(0);
    for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday}) {
        // Three columns are collapsed to width 0, so fitGrid counts nothing for them.
        grid->SetColWidth(GridRows::Schedule::Time, WideColumn);
        grid->SetColWidth(GridRows::Schedule::ModeName, ModeColumn);
        for (const int hidden : {GridRows::Schedule::Hour, GridRows::Schedule::Minute, GridRows::Schedule::ModeIndex})
            grid->SetColWidth(hidden, 0);
        fitGrid(grid);
    }
    // A Tag of 0 keeps CheckParameterOrder from asking the full-erase question.
    RadioUnit->Tag = 0;
    Mode16Offered = Mode17Offered = false;
    {
        // Blocked so that CheckDotFlashClick does not write the ceiling into the edit.
        const QSignalBlocker quiet(CheckDotFlash);
        CheckDotFlash->setChecked(false);
    }
    EditDotFlash->setEnabled(true);
    // Every speed check clamps to this value, so 200 becomes 199. It is set after applyTexts and
    // before any check can run.
    SpeedCeiling = 199;

    // A hook already in place (a test recording the splash's calls) stays.
    if (!TLogonForm::SetCommonFormUnit) {
        TLogonForm::SetCommonFormUnit = [](int index) {
            // The hook does nothing while no CommonForm exists.
            if (CommonForm)
                CommonForm->SetUnitByCode(index);
        };
    }
}
