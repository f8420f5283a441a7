// The general-parameters dialog: showing it, the read and write of the general
// parameters, the unit and the mode. Its controls are built in
// CommonFormLayout.cpp, its fields checked in CommonFormChecks.cpp, the schedule
// grids handled in CommonFormSchedules.cpp.
#include "config/CommonForm.h"
#include "config/StoreForm.h"
#include "link/ControllerLink.h"
#include "link/SignState.h"

#include "app/HandlerGuard.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/CommonFormParts.h"
#include "config/DialogParts.h"
#include "config/GeneralParameterBlock.h"
#include "config/HolidayForm.h"
#include "config/ModeForm.h"
#include "config/ParameterRules.h"
#include "config/RadioGroup.h"
#include "config/StringGrid.h"
#include "link/CommandCodes.h"
#include "link/ReplyPayload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>

using namespace CommonFormParts;

namespace {

// Passed only by ButtonReadClick's request for the general parameters; the write relies on
// SendRequest's default wait.
constexpr int ReadTimeoutMs = 2000;

} // namespace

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
        MainForm->Sign().RadarTypeCode, MainForm->Sign().DataCollectorCode, MainForm->Sign().SignVersionNumber);
    Mode16Offered = offers.Mode16;
    Mode17Offered = offers.Mode17;
    // One entry per base mode plus one for each extra mode the sign offers; surplus entries are
    // removed from the end, and missing ones are appended with names built from their index.
    const int wanted = BaseModes + (offers.Mode16 ? 1 : 0) + (offers.Mode17 ? 1 : 0);
    // Read before the list is trimmed, so a selection that the trimming removes can still be
    // noticed below.
    const int current = ModeSelect->currentIndex();
    while (ModeSelect->count() > wanted)
        ModeSelect->removeItem(ModeSelect->count() - 1);
    while (ModeSelect->count() < wanted)
        ModeSelect->addItem(modeName(GridLabelMode, ModeSelect->count()));
    // A selected index past the new list is kept in UnlistedMode and the selection cleared, e.g.
    // index 17 with 17 entries (0..16) wanted: 17 >= 17, so ParameterBlock writes 17 back
    // unchanged.
    if (current >= wanted) {
        UnlistedMode = static_cast<uint8_t>(current);
        ModeSelect->setCurrentIndex(-1);
    }
}

void TCommonForm::FormShow()
{
    offerModes();
    SpeedCeiling = ParameterRules::SpeedCeiling(MainForm->Sign().DigitCode);
    // The template LabelDotFlashErrorC stays unreplaced, so each showing substitutes the current
    // ceiling afresh, e.g. "%d" becomes "199".
    LabelDotFlashError = QString(LabelDotFlashErrorC).replace(QStringLiteral("%d"), QString::number(SpeedCeiling));
    // Every showing reads the parameters from the sign, replacing whatever the controls held.
    ButtonReadClick();
}

void TCommonForm::ButtonReadClick()
{
    // Refused while a long operation holds the line: the window keeps what it shows.
    if (!MainForm->Link().BeginUserExchange())
        return;
    // Cleared only after the exchange was granted, so a refused read leaves the grids as they
    // were.
    for (StringGrid* grid : {GridWeekday, GridSaturday, GridSunday})
        grid->ClearDataRows();
    if (SpecDaysForm)
        SpecDaysForm->GridSpecDays->ClearDataRows();
    // ParamFormRead is set only when the request actually went out.
    if (MainForm->Link().SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadGeneralParams)), Reply::GeneralParams,
                              ReadTimeoutMs))
        MainForm->Link().Exchange().ParamFormRead = true;
    // RadioUnitClick sets Tag to 1, and every unit change made by the program clears it again, so
    // 1 means the user clicked a unit since.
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
    // Its control characters show as their codes; the label stays one line.
    IdentificationRead = ReadTextField::Of(reply.mid(1, GeneralParameterBlock::IdentificationLength));
    MainForm->LabelIdent->setText(IdentificationRead.Shown);
    ShowSignText(EditIdentify, IdentificationRead.Shown, GeneralParameterBlock::IdentificationLength);
    RadioUnit->SetItemIndex(b.Unit);
    EditIntensityMin->setText(QString::number(b.IntensityMin));
    EditIntensityMax->setText(QString::number(b.IntensityMax));
    EditSpeedMin->setText(QString::number(b.SpeedMin));
    EditSpeedMax->setText(QString::number(b.SpeedMax));
    EditSpeedLimit->setText(QString::number(b.SpeedLimit));
    EditSpeedFlash->setText(QString::number(b.SpeedFlash));
    // A mode byte inside the list selects its entry; any other is kept as it came in UnlistedMode.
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
    // Updates the unit labels and StoreForm first; the Tag reset that follows keeps the decode
    // from counting as a user change.
    RadioUnitClick();
    RadioUnit->Tag = 0;
    SetDotFlash(b.DotFlash);
}

std::optional<GeneralParameterBlock> TCommonForm::ParameterBlock() const
{
    // nullopt when the identification edit cannot be written back, so callers must check before
    // encoding.
    const std::optional<QByteArray> identification = IdentificationRead.BytesToWrite(EditIdentify->text());
    if (!identification)
        return std::nullopt;
    GeneralParameterBlock b;
    b.Identification.assign(identification->constData(), static_cast<size_t>(identification->size()));
    // Text that is not an integer becomes 0, and values above 255 keep only their low 8 bits, e.g.
    // 300 becomes 44.
    const auto low8 = [](const QLineEdit* edit) { return static_cast<uint8_t>(editInt(edit).value_or(0) & 0xFF); };
    // Any unit index other than 0 is written as 1.
    b.Unit = RadioUnit->ItemIndex() != 0 ? 1 : 0;
    b.IntensityMin = low8(EditIntensityMin);
    b.IntensityMax = low8(EditIntensityMax);
    b.SpeedMin = low8(EditSpeedMin);
    b.SpeedMax = low8(EditSpeedMax);
    b.SpeedLimit = low8(EditSpeedLimit);
    b.SpeedFlash = low8(EditSpeedFlash);
    const int mode = ModeSelect->currentIndex();
    // With nothing selected, the kept unlisted mode goes back, or 0 if there is none.
    b.Mode = mode >= 0 ? static_cast<uint8_t>(mode) : UnlistedMode.value_or(0);
    b.SlowDown = low8(EditSlowDown);
    b.Schedule = CheckBoxAdv->isChecked() ? 1 : 0;
    b.DotFlash = low8(EditDotFlash);
    return b;
}

void TCommonForm::ButtonWriteClick()
{
    // Nothing checked or asked while a long operation holds the line.
    if (MainForm->Link().RefuseWhileLineHeld())
        return;
    Prompter& prompter = Services::prompter();
    // Cell (0,1) empty in all three grids is taken as no schedule at all, which an enabled
    // schedule may not have.
    if (CheckBoxAdv->isChecked() && GridWeekday->Cells(0, 1).isEmpty() && GridSaturday->Cells(0, 1).isEmpty() &&
        GridSunday->Cells(0, 1).isEmpty()) {
        prompter.message(TimeTableWarning);
        return;
    }
    // The identification is checked before the field checks, so a code the user typed over is
    // refused first.
    if (!IdentificationRead.BytesToWrite(EditIdentify->text())) {
        prompter.message(MainForm->Texts().FieldHoldsSignCode.arg(FieldName(GroupIdentify->title())), {},
                         Prompter::Icon::Warning);
        focusEdit(EditIdentify);
        return;
    }
    if (!CheckEditsForWrite())
        return;
    for (QLineEdit* edit : {EditIntensityMin, EditIntensityMax}) {
        if (!editInt(edit)) {
            prompter.message(MainForm->Texts().NotAnInteger.arg(edit->text()), {},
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
    // The values as the checks left them.
    const auto bytes = ParameterBlock().value().Encode();
    // The schedules follow 'r'; a stray 'r' must not start them.
    if (!MainForm->Link().BeginUserExchange())
        return;
    if (MainForm->Link().SendRequest(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
            Reply::GeneralParamsWritten))
        MainForm->Link().Exchange().AwaitedChainReply = Reply::GeneralParamsWritten;
}

void TCommonForm::RadioUnitClick()
{
    // Index 1 shows "mph"; any other index shows "kmh".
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
    // Cleared after RadioUnitClick has set it, so a unit set by code is not mistaken for a user
    // click.
    RadioUnit->Tag = 0;
}

void TCommonForm::ModeSelectChange()
{
    // A user's pick replaces any unlisted mode. The table row is the index plus one because row 0
    // holds the header that UpdateModeTableHeader fills; an empty selection (-1) selects row 0.
    UnlistedMode.reset();
    if (ModeForm)
        ModeForm->GridTable->SelectRow(ModeSelect->currentIndex() + 1);
}

void TCommonForm::ButtonModeClick()
{
    // Shown without being modal and raised, so it can stay open beside this dialog.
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
    // Closed explicitly here as well, so the table goes even if this dialog's hide arrives as
    // spontaneous.
    if (ModeForm)
        ModeForm->close();
}

void TCommonForm::UpdateModeTableHeader()
{
    // Without a mode table there is no header to refresh.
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
    // The six computed captions fill columns 0 to 5 of header row 0.
    for (int c = 0; c < 6; ++c)
        ModeForm->GridTable->SetCell(c, 0, header[static_cast<size_t>(c)]);
}
