// The general-parameters dialog: its layout, texts, field checks and the read
// and write of the general parameters. The schedule grids are in
// CommonFormSchedules.cpp.
#include "config/CommonForm.h"
#include "config/StoreForm.h"

#include "app/CodePage.h"
#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/PickerFormats.h"
#include "app/Services.h"
#include "config/GeneralParameterBlock.h"
#include "config/ModeForm.h"
#include "config/ParameterRules.h"
#include "config/RadioGroup.h"
#include "config/SpecDaysForm.h"
#include "config/SpeedAxisPicture.h"
#include "config/StringGrid.h"
#include "link/CommandCodes.h"
#include "link/ReplyPayload.h"
#include "shell/LogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int ReadTimeoutMs = 2000;
constexpr int BaseModes = 16;
constexpr int SpeedEditLength = 3;
constexpr int IntensityLowest = 1;
constexpr int IntensityHighest = 100;
constexpr int GridColumns = GridRows::Schedule::Columns;
constexpr int GridRowsWithHeader = 6;
constexpr int GridRowHeight = 18;
constexpr int NarrowColumn = 40;
constexpr int WideColumn = 50;
constexpr int ModeColumn = 64;

QString modeName(int index)
{
    return QStringLiteral("Mode %1").arg(index);
}

std::optional<int> editInt(const QLineEdit* edit)
{
    return GridRows::CellInt(edit->text());
}

QLineEdit* numberEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaxLength(SpeedEditLength);
    edit->setFixedWidth(48);
    return edit;
}

QString withoutColon(QString text)
{
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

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

void fitGrid(StringGrid* grid)
{
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c)
        width += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    grid->setFixedSize(width, 2 * grid->frameWidth() + GridRowHeight * grid->rowCount());
}

} // namespace

TCommonForm::TCommonForm(QWidget* parent)
    : TForm(parent)
{
    buildLayout();
    connectHandlers();
}

void TCommonForm::buildLayout()
{
    setWindowTitle(QStringLiteral("General parameters"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupIdentify = new QGroupBox(QStringLiteral("Identification"), this);
    EditIdentify = new QLineEdit(GroupIdentify);
    EditIdentify->setMaxLength(static_cast<int>(GeneralParameterBlock::IdentificationLength));
    EditIdentify->setAccessibleName(QStringLiteral("Identification"));
    (new QHBoxLayout(GroupIdentify))->addWidget(EditIdentify);

    RadioUnit = new RadioGroup({QStringLiteral("kmh"), QStringLiteral("mph")}, this);
    RadioUnit->setTitle(QStringLiteral("Unit"));
    RadioUnit->Button(0)->setChecked(true);

    GroupLightInt = new QGroupBox(QStringLiteral("Light intensity"), this);
    LabelIntensityMax = new QLabel(QStringLiteral("Maximum"), GroupLightInt);
    EditIntensityMax = numberEdit(GroupLightInt, QStringLiteral("100"));
    LabelIntensityMin = new QLabel(QStringLiteral("Minimum"), GroupLightInt);
    EditIntensityMin = numberEdit(GroupLightInt, QStringLiteral("1"));
    auto* light = new QHBoxLayout(GroupLightInt);
    light->addWidget(LabelIntensityMin);
    light->addWidget(EditIntensityMin);
    light->addSpacing(16);
    light->addWidget(LabelIntensityMax);
    light->addWidget(EditIntensityMax);
    light->addStretch();

    GroupSpeed = new QGroupBox(QStringLiteral("Speed"), this);
    auto* speed = new QGridLayout(GroupSpeed);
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
    speed->addWidget(CheckDotFlash, 5, 3);
    speed->setColumnStretch(3, 1);

    LabelMode = new QLabel(QStringLiteral("Mode"), this);
    ModeSelect = new QComboBox(this);
    for (int m = 0; m < BaseModes; ++m)
        ModeSelect->addItem(modeName(m));
    ModeSelect->setCurrentIndex(0);
    ButtonMode = new QPushButton(QStringLiteral("?"), this);
    ButtonMode->setAccessibleName(QStringLiteral("Mode table"));
    ButtonMode->setFixedWidth(32);

    ImageEn = new QLabel(this);
    ImageHu = new QLabel(this);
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
        grid->setAccessibleName(label->text());
    };
    gridBlock(LabelGridWeekday, "Weekdays", GridWeekday, ButtonClearWeek);
    gridBlock(LabelGridSaturday, "Saturday", GridSaturday, ButtonClearSatur);
    gridBlock(LabelGridSunday, "Sunday", GridSunday, ButtonClearSun);
    NapokComboBox = new QComboBox(this);
    TimePicker = new QTimeEdit(this);
    ButtonAdd = new QPushButton(QStringLiteral("Add"), this);
    ButtonSpecDays = new QPushButton(QStringLiteral("Special days..."), this);

    ButtonRead = new QPushButton(QStringLiteral("Read"), this);
    ButtonWrite = new QPushButton(QStringLiteral("Write"), this);
    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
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
    connect(CheckDotFlash, &QCheckBox::toggled, this, [this] { runGuarded([this] { CheckDotFlashClick(); }); });
    connect(CheckBoxAdv, &QCheckBox::toggled, this, [this] { runGuarded([this] { CheckBoxAdvClick(); }); });
    connect(ModeSelect, &QComboBox::activated, this, [this] { runGuarded([this] { ModeSelectChange(); }); });
    RadioUnit->OnClick = [this] { runGuarded([this] { RadioUnitClick(); }); };
    for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday})
        grid->OnMouseWheel = [this] { return GridWeekdayMouseWheelUp(); };
    for (QLineEdit* edit : {EditIdentify, EditIntensityMax, EditIntensityMin, EditSpeedMin, EditSpeedLimit,
                            EditSpeedFlash, EditSpeedMax, EditSlowDown, EditDotFlash})
        edit->installEventFilter(this);
}

bool TCommonForm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving an edit for another control of the dialog, as the user does; a
    // box or another window taking the focus is not leaving it.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const std::pair<QObject*, void (TCommonForm::*)()> exits[] = {
                {EditIdentify, &TCommonForm::EditIdentifyExit},     {EditIntensityMax, &TCommonForm::EditIntensityMaxExit},
                {EditIntensityMin, &TCommonForm::EditIntensityMinExit}, {EditSpeedMin, &TCommonForm::EditSpeedMinExit},
                {EditSpeedLimit, &TCommonForm::EditSpeedLimitExit}, {EditSpeedFlash, &TCommonForm::EditSpeedFlashExit},
                {EditSpeedMax, &TCommonForm::EditSpeedMaxExit},     {EditSlowDown, &TCommonForm::EditSlowDownExit},
                {EditDotFlash, &TCommonForm::EditDotFlashExit}};
            for (const auto& [edit, handler] : exits) {
                if (watched == edit)
                    runGuarded([this, handler = handler] { (this->*handler)(); });
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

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
    for (QPushButton* clear : {ButtonClearWeek, ButtonClearSatur, ButtonClearSun})
        clear->setText(lang.text(QStringLiteral("ButtonClear"), QStringLiteral("Clear")));
    CheckDotFlash->setText(lang.text(QStringLiteral("CheckDotFlash"), QStringLiteral("Constant blinking")));
    LabelDotFlashError = lang.text(QStringLiteral("LabelDotFlashError"), QStringLiteral("Label Dot Flash"));
    LabelDotFlashErrorC = lang.text(QStringLiteral("LabelDotFlashErrorC"), QStringLiteral("0-%d"));
    GridLabelMode = lang.text(QStringLiteral("GridLabelMode"), QStringLiteral("Mode"));

    const char* headers[] = {"GridLabelDatum",      "GridLabelSpeedMin", "GridLabelSpeedLimit", "GridLabelSpeedFlash",
                             "GridLabelSpeedMax",   "GridLabelSlowDown", "GridLabelMode",       "GridLabelDotFlash"};
    for (int c = 0; c < 8; ++c) {
        const QString header = lang.text(QString::fromLatin1(headers[c]), QString());
        for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday})
            grid->SetCell(c, 0, header);
    }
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

    const bool hungarian = lang.language() == QLatin1String("Hu");
    ImageHu->setVisible(hungarian);
    ImageEn->setVisible(!hungarian);
}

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
        grid->SetColWidth(GridRows::Schedule::Time, WideColumn);
        grid->SetColWidth(GridRows::Schedule::ModeName, ModeColumn);
        for (const int hidden : {GridRows::Schedule::Hour, GridRows::Schedule::Minute, GridRows::Schedule::ModeIndex})
            grid->SetColWidth(hidden, 0);
        fitGrid(grid);
    }
    RadioUnit->Tag = 0;
    Mode16Offered = Mode17Offered = false;
    {
        const QSignalBlocker quiet(CheckDotFlash);
        CheckDotFlash->setChecked(false);
    }
    EditDotFlash->setEnabled(true);
    SpeedCeiling = 199;

    // A hook already in place (a test recording the splash's calls) stays.
    if (!TLogonForm::SetCommonFormUnit) {
        TLogonForm::SetCommonFormUnit = [](int index) {
            if (CommonForm)
                CommonForm->SetUnitByCode(index);
        };
    }
}

void TCommonForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TCommonForm::hideEvent(QHideEvent* event)
{
    // However the dialog closes, the mode table it explains goes with it.
    if (ModeForm && !event->spontaneous())
        ModeForm->close();
    TForm::hideEvent(event);
}

void TCommonForm::offerModes()
{
    // Worked out for the sign of now: a mode an earlier sign had is taken back.
    const ParameterRules::ModeOffers offers = ParameterRules::OfferedModes(
        MainForm->RadarTypeCode, MainForm->DataCollectorCode, MainForm->SignVersionNumber);
    Mode16Offered = offers.Mode16;
    Mode17Offered = offers.Mode17;
    const int wanted = BaseModes + (offers.Mode16 ? 1 : 0) + (offers.Mode17 ? 1 : 0);
    const int current = ModeSelect->currentIndex();
    while (ModeSelect->count() > wanted)
        ModeSelect->removeItem(ModeSelect->count() - 1);
    while (ModeSelect->count() < wanted)
        ModeSelect->addItem(modeName(ModeSelect->count()));
    if (current >= wanted) {
        UnlistedMode = static_cast<uint8_t>(current);
        ModeSelect->setCurrentIndex(-1);
    }
}

void TCommonForm::FormShow()
{
    offerModes();
    centreOn(MainForm);
    SpeedCeiling = ParameterRules::SpeedCeiling(MainForm->DigitCode);
    LabelDotFlashError = QString(LabelDotFlashErrorC).replace(QStringLiteral("%d"), QString::number(SpeedCeiling));
    ButtonReadClick();
}

void TCommonForm::ButtonReadClick()
{
    for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday})
        grid->ClearDataRows();
    if (SpecDaysForm)
        SpecDaysForm->GridSpecDays->ClearDataRows();
    AwaitedChainReply = 0;
    MainForm->ParamFormRead = true;
    MainForm->SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadGeneralParams)), Reply::GeneralParams,
                          ReadTimeoutMs);
    RadioUnit->Tag = 0;
}

QStringList TCommonForm::ModeNames() const
{
    QStringList names;
    for (int i = 0; i < ModeSelect->count(); ++i)
        names.append(ModeSelect->itemText(i));
    return names;
}

void TCommonForm::DecodeGeneralParams(const ReplyPayload& reply)
{
    const QByteArray& bytes = reply.bytes();
    const GeneralParameterBlock b =
        GeneralParameterBlock::Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    const QString identification =
        CodePage::toUnicode(QByteArray(b.Identification.data(), static_cast<qsizetype>(b.Identification.size())));
    MainForm->LabelIdent->setText(identification);
    EditIdentify->setText(identification);
    RadioUnit->SetItemIndex(b.Unit);
    EditIntensityMin->setText(QString::number(b.IntensityMin));
    EditIntensityMax->setText(QString::number(b.IntensityMax));
    EditSpeedMin->setText(QString::number(b.SpeedMin));
    EditSpeedMax->setText(QString::number(b.SpeedMax));
    EditSpeedLimit->setText(QString::number(b.SpeedLimit));
    EditSpeedFlash->setText(QString::number(b.SpeedFlash));
    if (b.Mode < ModeSelect->count()) {
        ModeSelect->setCurrentIndex(b.Mode);
        UnlistedMode.reset();
    } else {
        // Kept as it came: the list of this moment has no entry for it.
        ModeSelect->setCurrentIndex(-1);
        UnlistedMode = b.Mode;
    }
    CheckBoxAdv->setChecked(false);
    EditSlowDown->setText(QString::number(b.SlowDown));
    RadioUnitClick();
    RadioUnit->Tag = 0;
    SetDotFlash(b.DotFlash);
}

GeneralParameterBlock TCommonForm::ParameterBlock() const
{
    GeneralParameterBlock b;
    const QByteArray text = CodePage::fromUnicode(EditIdentify->text());
    b.Identification.assign(text.constData(), static_cast<size_t>(text.size()));
    const auto low8 = [](const QLineEdit* edit) { return static_cast<uint8_t>(editInt(edit).value_or(0) & 0xFF); };
    b.Unit = RadioUnit->ItemIndex() != 0 ? 1 : 0;
    b.IntensityMin = low8(EditIntensityMin);
    b.IntensityMax = low8(EditIntensityMax);
    b.SpeedMin = low8(EditSpeedMin);
    b.SpeedMax = low8(EditSpeedMax);
    b.SpeedLimit = low8(EditSpeedLimit);
    b.SpeedFlash = low8(EditSpeedFlash);
    const int mode = ModeSelect->currentIndex();
    b.Mode = mode >= 0 ? static_cast<uint8_t>(mode) : UnlistedMode.value_or(0);
    b.SlowDown = low8(EditSlowDown);
    b.Schedule = CheckBoxAdv->isChecked() ? 1 : 0;
    b.DotFlash = low8(EditDotFlash);
    return b;
}

void TCommonForm::ButtonWriteClick()
{
    Prompter& prompter = Services::prompter();
    if (CheckBoxAdv->isChecked() && GridWeekday->Cells(0, 1).isEmpty() && GridSaturday->Cells(0, 1).isEmpty() &&
        GridSunday->Cells(0, 1).isEmpty()) {
        prompter.message(TimeTableWarning);
        return;
    }
    for (QLineEdit* edit : {EditIntensityMin, EditIntensityMax}) {
        if (!editInt(edit)) {
            prompter.message(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()), {},
                             Prompter::Icon::Error);
            return;
        }
    }
    // The whole chain is checked before 'R': the sign must not end up with new
    // parameters and old schedules.
    if (const std::optional<QString> fault = CheckGridsForWrite()) {
        prompter.message(*fault, {}, Prompter::Icon::Warning);
        return;
    }
    if (!CheckParameterOrder(false))
        return;
    const auto block = ParameterBlock().Encode();
    // The schedules follow 'r'; a stray 'r' must not start them.
    AwaitedChainReply = Reply::GeneralParamsWritten;
    MainForm->SendRequest(QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())),
                          Reply::GeneralParamsWritten);
}

void TCommonForm::focusEdit(QLineEdit* edit)
{
    if (isVisible())
        edit->setFocus(Qt::OtherFocusReason);
}

bool TCommonForm::CheckParameterOrder(bool forAdd)
{
    Prompter& prompter = Services::prompter();
    QLineEdit* const speedEdits[] = {EditSpeedMin, EditSpeedMax, EditSpeedLimit, EditSlowDown, EditSpeedFlash, EditDotFlash};
    for (QLineEdit* edit : speedEdits) {
        if (!editInt(edit)) {
            prompter.message(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()), {},
                             Prompter::Icon::Error);
            return false;
        }
    }
    ParameterRules::Speeds s;
    s.Min = *editInt(EditSpeedMin);
    s.Max = *editInt(EditSpeedMax);
    s.Limit = *editInt(EditSpeedLimit);
    s.SlowDown = *editInt(EditSlowDown);
    s.Flash = *editInt(EditSpeedFlash);
    s.DotFlash = *editInt(EditDotFlash);
    using Fault = ParameterRules::OrderFault;
    const Fault fault = ParameterRules::FindOrderFault(s, SpeedCeiling);
    QLineEdit* focus = nullptr;
    switch (fault) {
    case Fault::MaxBelowMin:
        prompter.message(withoutColon(LabelSpeedMin->text()) + QStringLiteral(" < ") + withoutColon(LabelSpeedMax->text()));
        return false;
    case Fault::LimitBelowMin: focus = EditSpeedMin; break;
    case Fault::LimitAboveFlash: focus = EditSpeedLimit; break;
    case Fault::FlashAboveMax: focus = EditSpeedFlash; break;
    case Fault::ToleranceTooHigh: focus = EditSlowDown; break;
    case Fault::DotFlashOutOfRange:
        if (!prompter.askYesNo(OrderWarning + QStringLiteral("\r\n\r\n") + LabelDotFlashError + QStringLiteral("."),
                               CommonDataWarning, Prompter::Icon::Warning, Prompter::Default::No)) {
            focusEdit(EditDotFlash);
            return false;
        }
        break;
    case Fault::None: break;
    }
    if (focus &&
        !prompter.askYesNo(OrderWarning + QStringLiteral("\r\n") + OrderWarning2, {}, Prompter::Icon::Warning,
                           Prompter::Default::No)) {
        focusEdit(focus);
        return false;
    }
    if (forAdd)
        return true;
    if (EditIdentify->text().startsWith(QLatin1Char(' ')))
        prompter.message(ModeSelect->currentIndex() == 0 ? DemoMode0 : MainForm->DemoMode, {}, Prompter::Icon::Warning);
    if (RadioUnit->Tag != 0)
        return prompter.askYesNo(MainForm->FullEraseConfirm, {}, Prompter::Icon::Warning, Prompter::Default::No);
    return true;
}

void TCommonForm::EditIntensityMaxExit()
{
    Prompter& prompter = Services::prompter();
    if (EditIntensityMax->text().isEmpty())
        return;
    if (!editInt(EditIntensityMax)) {
        prompter.message(QStringLiteral("1-100"));
        EditIntensityMax->setText(QStringLiteral("100"));
    }
    const std::optional<int> min = editInt(EditIntensityMin);
    if (min && *editInt(EditIntensityMax) < *min) {
        prompter.message(QStringLiteral("Max >= Min!"));
        EditIntensityMax->setText(EditIntensityMin->text());
    }
    const int max = editInt(EditIntensityMax).value_or(IntensityHighest);
    if (max < IntensityLowest) {
        prompter.message(QStringLiteral("Max >= 1"));
        EditIntensityMax->setText(QStringLiteral("1"));
    } else if (max > IntensityHighest) {
        prompter.message(QStringLiteral("Max <= 100"));
        EditIntensityMax->setText(QStringLiteral("100"));
    }
}

void TCommonForm::EditIntensityMinExit()
{
    Prompter& prompter = Services::prompter();
    if (EditIntensityMin->text().isEmpty())
        return;
    if (!editInt(EditIntensityMin)) {
        prompter.message(QStringLiteral("1-100"));
        EditIntensityMin->setText(QStringLiteral("1"));
    }
    const std::optional<int> max = editInt(EditIntensityMax);
    if (max && *editInt(EditIntensityMin) > *max) {
        prompter.message(QStringLiteral("Min <= Max!"));
        EditIntensityMin->setText(EditIntensityMax->text());
    }
    const int min = editInt(EditIntensityMin).value_or(IntensityLowest);
    if (min < IntensityLowest) {
        prompter.message(QStringLiteral("Min >= 1"));
        EditIntensityMin->setText(QStringLiteral("1"));
    } else if (min > IntensityHighest) {
        prompter.message(QStringLiteral("Min <= 100"));
        EditIntensityMin->setText(QStringLiteral("100"));
    }
}

void TCommonForm::checkSpeedEdit(QLineEdit* edit)
{
    const std::optional<int> value = editInt(edit);
    if (!value || *value < 0) {
        Services::prompter().message(LabelDotFlashError);
        edit->setText(QStringLiteral("0"));
        focusEdit(edit);
    } else if (*value > SpeedCeiling) {
        Services::prompter().message(LabelDotFlashError);
        edit->setText(QString::number(SpeedCeiling));
        focusEdit(edit);
    }
    UpdateModeTableHeader();
}

void TCommonForm::EditSpeedMinExit() { checkSpeedEdit(EditSpeedMin); }
void TCommonForm::EditSpeedLimitExit() { checkSpeedEdit(EditSpeedLimit); }
void TCommonForm::EditSpeedFlashExit() { checkSpeedEdit(EditSpeedFlash); }
void TCommonForm::EditSpeedMaxExit() { checkSpeedEdit(EditSpeedMax); }
void TCommonForm::EditSlowDownExit() { checkSpeedEdit(EditSlowDown); }

void TCommonForm::EditDotFlashExit()
{
    const std::optional<int> value = editInt(EditDotFlash);
    if (!value || *value < 0) {
        Services::prompter().message(LabelDotFlashError);
        EditDotFlash->setText(QStringLiteral("0"));
        focusEdit(EditDotFlash);
        return;
    }
    if (*value <= SpeedCeiling)
        return;
    if (*value == GeneralParameterBlock::DotFlashBlinking) {
        EditDotFlash->setText(QString::number(GeneralParameterBlock::DotFlashBlinking));
        EditDotFlash->setEnabled(false);
        CheckDotFlash->setChecked(true);
        if (isVisible())
            CheckDotFlash->setFocus(Qt::OtherFocusReason);
        return;
    }
    Services::prompter().message(LabelDotFlashError);
    CheckDotFlash->setChecked(false);
    EditDotFlash->setEnabled(true);
    EditDotFlash->setText(QString::number(SpeedCeiling));
    focusEdit(EditDotFlash);
}

void TCommonForm::CheckDotFlashClick()
{
    if (CheckDotFlash->isChecked()) {
        EditDotFlash->setText(QString::number(GeneralParameterBlock::DotFlashBlinking));
        EditDotFlash->setEnabled(false);
    } else {
        EditDotFlash->setText(QString::number(SpeedCeiling));
        EditDotFlash->setEnabled(true);
    }
}

void TCommonForm::SetDotFlash(uint8_t value)
{
    const bool blinking = value == GeneralParameterBlock::DotFlashBlinking;
    {
        // The box changed by code must not put its own text into the edit.
        const QSignalBlocker quiet(CheckDotFlash);
        CheckDotFlash->setChecked(blinking);
    }
    EditDotFlash->setEnabled(!blinking);
    EditDotFlash->setText(QString::number(value));
}

void TCommonForm::EditIdentifyExit()
{
    const QString& forbidden = ParameterRules::ForbiddenCharacters();
    for (const QChar c : EditIdentify->text()) {
        if (forbidden.contains(c))
            Services::prompter().message(MainForm->NoUseSpecChar + c);
    }
}

void TCommonForm::RadioUnitClick()
{
    const QString unit = RadioUnit->ItemIndex() == 1 ? QStringLiteral("mph") : QStringLiteral("kmh");
    for (QLabel* label : {Unit1, Unit2, Unit3, Unit4, Unit5, Unit6})
        label->setText(unit);
    // The storing window's labels and class bounds follow the sign's unit.
    if (StoreForm)
        StoreForm->SetSpeedUnit(RadioUnit->ItemIndex());
    RadioUnit->Tag = 1;
}

void TCommonForm::SetUnitByCode(int index)
{
    RadioUnit->SetItemIndex(index);
    RadioUnitClick();
    RadioUnit->Tag = 0;
}

void TCommonForm::ModeSelectChange()
{
    UnlistedMode.reset();
    if (ModeForm)
        ModeForm->GridTable->SelectRow(ModeSelect->currentIndex() + 1);
}

void TCommonForm::ButtonModeClick()
{
    ModeForm->show();
    ModeForm->raise();
}

void TCommonForm::ButtonSpecDaysClick()
{
    SpecDaysForm->ShowModal();
}

void TCommonForm::ButtonCloseClick()
{
    close();
    if (ModeForm)
        ModeForm->close();
}

void TCommonForm::UpdateModeTableHeader()
{
    if (!ModeForm)
        return;
    ParameterRules::HeaderInput in;
    in.Captions = ModeForm->HeaderCaptions();
    in.SpeedMin = EditSpeedMin->text();
    in.SpeedLimit = EditSpeedLimit->text();
    in.SlowDown = EditSlowDown->text();
    in.SpeedFlash = EditSpeedFlash->text();
    in.SpeedMax = EditSpeedMax->text();
    const auto header = ParameterRules::ModeTableHeader(in);
    for (int c = 0; c < 6; ++c)
        ModeForm->GridTable->SetCell(c, 0, header[static_cast<size_t>(c)]);
}
