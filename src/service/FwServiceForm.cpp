/*
 * Edits the sign firmware's configuration codes, one byte per row, as a grid of drop-down lists
 * with a one-character edit beside each for a code that is not in the list. Showing the dialog
 * requests identification, and the end of that chain rereads the configuration block; ParamsRead
 * then puts each byte into its row and greys the rows that the sign's parameterised mask leaves
 * out. Write gathers every row's code into ConfigBuffer and writes them as one block, with
 * WritePosition and WriteLength carrying progress across the acknowledge callback. Afterwards the
 * sign is reset or the block is reread, and when the collector row holds the radar code, the
 * general parameters are first sent again with the radar unit. Combos and edits find each other
 * through their Tag property, and each edit is tagged EditTagOffset above its combo.
 */
#include "link/ControllerLink.h"
#include "service/FwServiceForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/ParameterExchanges.h"
#include "link/CommandCodes.h"
#include "link/SignConnector.h"
#include "link/SignMemory.h"
#include "link/SignState.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FlashForm.h"
#include "service/FwConfig.h"
#include "service/MemoryMap.h"
#include "service/MemoryReadForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Each edit is tagged this much above its combo: row r has combo tag r+1 and edit tag r+7, so row
// 2 pairs tag 3 with tag 9.
constexpr int EditTagOffset = 6;
const QColor White(Qt::white);
// Face colour for rows the firmware does not configure; paint records its use in the Silver
// property.
const QColor Silver(0xC0, 0xC0, 0xC0);

int tagOf(const QWidget* control)
{
    // A null control, or a widget without a Tag property, gives 0, and no row uses that tag.
    return control ? control->property("Tag").toInt() : 0;
}

// clWindow or clSilver: the face of an edit and of a drop-down list alike.
void paint(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    control->setPalette(palette);
    // Stored so that isSilver can later tell a greyed control without comparing palettes.
    control->setProperty("Silver", colour == Silver);
}

} // namespace

TFwServiceForm::TFwServiceForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Firmware Parameters"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QGridLayout;
    for (int r = 0; r < FwConfig::RowCount; ++r) {
        const FwConfig::Row& row = FwConfig::Rows()[static_cast<size_t>(r)];
        const auto i = static_cast<size_t>(r);
        AdrLabel[i] = new QLabel(MemoryMap::AddressText(row.address), this);
        RowLabel[i] = new QLabel(QString::fromLatin1(row.labelText), this);
        Combo[i] = new QComboBox(this);
        // Tags start at 1, which keeps them apart from the 0 that untagged widgets give.
        Combo[i]->setProperty("Tag", r + 1);
        Combo[i]->setMinimumWidth(90);
        Edit[i] = new QLineEdit(this);
        Edit[i]->setProperty("Tag", r + 1 + EditTagOffset);
        Edit[i]->setMaxLength(1);
        Edit[i]->setFixedWidth(36);
        Edit[i]->setAlignment(Qt::AlignCenter);
        // The edit is enabled only while its combo shows the Other entry.
        Edit[i]->setEnabled(false);
        HintLabel[i] = new QLabel(this);
        HintLabel[i]->setMinimumWidth(150);
        RowLabel[i]->setBuddy(Combo[i]);
        grid->addWidget(AdrLabel[i], r, 0);
        grid->addWidget(RowLabel[i], r, 1);
        grid->addWidget(Combo[i], r, 2);
        grid->addWidget(Edit[i], r, 3);
        grid->addWidget(HintLabel[i], r, 4);
        QComboBox* combo = Combo[i];
        QLineEdit* edit = Edit[i];
        // activated fires only on user choices and not on setCurrentIndex, so code that selects an
        // entry itself must call FWCComboChange.
        connect(combo, &QComboBox::activated, this, [this, combo] { runGuarded([this, combo] { FWCComboChange(combo); }); });
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit] { runGuarded([this, edit] { FWCFirmwareEditChange(edit); }); });
    }
    grid->setColumnStretch(4, 1);

    FWCWarningLabel = new QLabel(this);
    FWCWarningLabel->setWordWrap(true);
    FWCResetAfterChangeCheck = new QCheckBox(QStringLiteral("Reset after parameter change"), this);
    FWCRead = new QPushButton(QStringLiteral("&Read"), this);
    FWCWrite = new QPushButton(QStringLiteral("&Write"), this);
    FWCCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FWCRead);
    buttons->addWidget(FWCWrite);
    buttons->addStretch();
    buttons->addWidget(FWCCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(FWCWarningLabel);
    layout->addWidget(FWCResetAfterChangeCheck);
    layout->addLayout(buttons);

    connect(FWCRead, &QPushButton::clicked, this, [this] { runGuarded([this] { FWCReadClick(); }); });
    connect(FWCWrite, &QPushButton::clicked, this, [this] { runGuarded([this] { FWCWriteClick(); }); });
    connect(FWCCancel, &QPushButton::clicked, this, [this] { runGuarded([this] { FWCCancelClick(); }); });
}

void TFwServiceForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("FWCFwServiceFormCaption"));
    for (int r = 0; r < FwConfig::RowCount; ++r) {
        const FwConfig::Row& row = FwConfig::Rows()[static_cast<size_t>(r)];
        const auto i = static_cast<size_t>(r);
        lang.caption(AdrLabel[i], QStringLiteral("AdrLabel%1").arg(r));
        lang.caption(RowLabel[i], QString::fromLatin1(row.labelKey), QStringLiteral(":"));
        Edit[i]->setText(lang.text(QString::fromLatin1(row.editKey), {}));
        Combo[i]->setCurrentIndex(-1);
    }
    lang.caption(FWCRead, QStringLiteral("FWCRead"));
    lang.caption(FWCWrite, QStringLiteral("FWCWrite"));
    lang.caption(FWCCancel, QStringLiteral("FWCCancel"));
    FWCWarningLabel->setText(lang.text(
        QStringLiteral("FWCWarningLabel"),
        QStringLiteral("Warning! Grayed options are not configurable in this firmware. Changing its value has no effect.")));
    lang.caption(FWCResetAfterChangeCheck, QStringLiteral("FWCResetAfterChangeCheck"));
    OtherText = lang.text(QStringLiteral("FWCComboMisc"), QStringLiteral("Other"));
    for (int r = 0; r < FwConfig::RowCount; ++r) {
        const FwConfig::Row& row = FwConfig::Rows()[static_cast<size_t>(r)];
        // Each hint list is indexed like the items of its row's combo.
        ReadHintList(QString::fromLatin1(row.hintKey), QString::fromLatin1(row.hints), HintLists[static_cast<size_t>(r)]);
    }
    for (int r = 0; r < FwConfig::RowCount; ++r) {
        const FwConfig::Row& row = FwConfig::Rows()[static_cast<size_t>(r)];
        const auto i = static_cast<size_t>(r);
        FillCodeCombo(Combo[i], QString::fromLatin1(row.comboKey), QString::fromLatin1(row.codes));
        Edit[i]->setAccessibleName(RowLabel[i]->text() + QLatin1Char(' ') + OtherText);
    }
    InputErrorText = lang.text(QStringLiteral("FWSInputErrMsg"), QStringLiteral("You have entered incorrect data."));
    UnitNotWrittenText = lang.text(QStringLiteral("FWCUnitNotWritten"),
                                   QStringLiteral("The radar unit was not written to the sign: its general parameters "
                                                  "have not been read. Read them and write the firmware parameters "
                                                  "again."));
    // ParamsRead shows the warning again only when some row is not configurable.
    FWCWarningLabel->hide();
    adjustSize();
}

void TFwServiceForm::SplitList(const QString& text, QStringList& target)
{
    target = FwConfig::SplitList(text);
}

void TFwServiceForm::ReadHintList(const QString& key, const QString& defaultList, QStringList& target)
{
    SplitList(LangTexts().text(key, defaultList), target);
}

void TFwServiceForm::FillCodeCombo(QComboBox* combo, const QString& key, const QString& defaultList)
{
    QStringList codes;
    SplitList(LangTexts().text(key, defaultList), codes);
    combo->clear();
    combo->addItems(codes);
    // Other is always the last item, and the rest of the form finds it as count() - 1.
    combo->addItem(OtherText);
    combo->setCurrentIndex(-1);
}

QWidget* TFwServiceForm::FindControlByTag(int tag) const
{
    // Checks every child widget in turn, and the first one with a matching tag is returned.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (tagOf(child) == tag)
            return child;
    }
    return nullptr;
}

int TFwServiceForm::rowOf(const QWidget* control) const
{
    const int tag = tagOf(control);
    // Combo tag 3 gives row 2, and edit tag 9 gives 9 - 1 - 6 = 2, the same row.
    return tag > EditTagOffset ? tag - 1 - EditTagOffset : tag - 1;
}

bool TFwServiceForm::isSilver(const QWidget* control) const
{
    return control->property("Silver").toBool();
}

void TFwServiceForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, do not start a new read.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TFwServiceForm::FormShow()
{
    // A write left half-way by a timeout starts afresh.
    WritePosition = 0;
    WriteLength = 0;
    FWCResetAfterChangeCheck->setChecked(true);
    // When the link cannot take a user exchange, the dialog opens without reading anything.
    if (!MainForm->Link().BeginUserExchange())
        return;
    // The identification chain ends by reading the configuration block through Reread.
    MainForm->Link().Exchange().OnChainEnd = [this] { Reread(); };
    MainForm->Link().Exchange().IdentReadByUser = false;
    MainForm->Link().Exchange().FwServiceRead = true;
    MainForm->Connector().RequestIdentification();
}

void TFwServiceForm::FWCReadClick()
{
    MainForm->Link().readMemory(ConfigBlockAddress,
                                [this](const uint8_t* block, int length) { ParamsRead(block, length); });
}

void TFwServiceForm::Reread()
{
    FWCReadClick();
}

void TFwServiceForm::ParamsRead(const uint8_t* block, int length)
{
    // ShowIdentification runs with IdentReadByUser cleared, and the value set by the user's
    // exchange is put back afterwards.
    const bool byUser = MainForm->Link().Exchange().IdentReadByUser;
    MainForm->Link().Exchange().IdentReadByUser = false;
    // Every read of this dialog ends its 'A' with "Ready", not only the first:
    // otherwise the 'a' would run on as a connect sequence (clock set and all).
    MainForm->Link().Exchange().FwServiceRead = true;
    MainForm->Connector().ShowIdentification(block, length);
    MainForm->Link().Exchange().IdentReadByUser = byUser;

    bool allConfigurable = true;
    for (int r = 0; r < FwConfig::RowCount; ++r) {
        const auto i = static_cast<size_t>(r);
        const bool configurable = (MainForm->Sign().ParameterisedMask & FwConfig::Rows()[i].flag) != 0;
        allConfigurable = allConfigurable && configurable;
        // Code bytes start at offset 2, one per row; a row beyond the end of the reply shows code
        // 0.
        ShowParamValue(Combo[i], length > 2 + r ? block[2 + r] : 0, configurable, Edit[i]);
    }
    FWCWarningLabel->setVisible(!allConfigurable);
}

void TFwServiceForm::ShowParamValue(QComboBox* combo, uint8_t code, bool configurable, QLineEdit* edit)
{
    edit->setEnabled(false);
    const QString text = FwConfig::CodeText(code);
    const int other = combo->count() - 1;
    const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const QColor colour = configurable ? White : Silver;
    // A code that matches an entry other than Other selects that entry; anything else selects
    // Other and puts the code's text into the edit.
    if (found >= 0 && found < other) {
        combo->setCurrentIndex(found);
        // setCurrentIndex does not emit activated, so the hint and the edit state are refreshed
        // here.
        FWCComboChange(combo);
        paint(combo, colour);
        return;
    }
    combo->setCurrentIndex(other);
    FWCComboChange(combo);
    edit->setEnabled(true);
    // This raises textChanged, and FWCFirmwareEditChange then selects Other, which is already the
    // current entry.
    edit->setText(text);
    paint(combo, colour);
    paint(edit, colour);
}

void TFwServiceForm::FWCComboChange(QComboBox* combo)
{
    const int row = rowOf(combo);
    if (row < 0 || row >= FwConfig::RowCount)
        return;
    const QStringList& hints = HintLists[static_cast<size_t>(row)];
    QLabel* hint = HintLabel[static_cast<size_t>(row)];
    const int index = combo->currentIndex();
    // An index beyond the hint list leaves the previous hint in place.
    if (index >= 0 && index < hints.size()) {
        combo->setToolTip(hints[index]);
        hint->setText(hints[index]);
        hint->show();
    }
    auto* edit = qobject_cast<QLineEdit*>(FindControlByTag(tagOf(combo) + EditTagOffset));
    if (!edit)
        return;
    // Other is chosen: the edit now carries the code and takes on the combo's grey.
    if (index == combo->count() - 1) {
        combo->setToolTip(QString());
        hint->clear();
        hint->hide();
        edit->setEnabled(true);
        if (isSilver(combo))
            paint(edit, Silver);
        if (isVisible())
            edit->setFocus();
        return;
    }
    // Emptying the edit raises textChanged, which FWCFirmwareEditChange ignores because the text
    // is empty; without that check the combo would be pushed back to Other.
    edit->setText(QString());
    paint(edit, White);
    edit->setEnabled(false);
}

void TFwServiceForm::FWCFirmwareEditChange(QLineEdit* edit)
{
    if (edit->text().isEmpty())
        return;
    auto* combo = qobject_cast<QComboBox*>(FindControlByTag(tagOf(edit) - EditTagOffset));
    if (!combo)
        return;
    // Blocking the combo's signals keeps this selection from reaching any other handler.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(combo->count() - 1);
}

void TFwServiceForm::FWCWriteClick()
{
    // A firmware whose parameterised mask is zero cannot take the write, and the dialog closes
    // once this handler has returned.
    if (MainForm->Sign().ParameterisedMask == 0) {
        Services::prompter().message(FlashForm->FlashConfigFirmwareNotParam);
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // Each press writes from the start: a write whose acknowledge never came
    // must not go straight to the reset.
    WritePosition = 0;
    WriteLength = 0;
    if (!MainForm->Link().BeginUserExchange())
        return;
    WriteParams();
}

bool TFwServiceForm::GetParamCode(QComboBox* combo, QLineEdit* edit, uint8_t& code)
{
    const int other = combo->count() - 1;
    const int index = combo->currentIndex();
    // No code chosen yet (nothing read), or "Other" with nothing typed.
    if (edit->text().isEmpty() && (index < 0 || index == other)) {
        Services::prompter().message(InputErrorText);
        if (isVisible())
            combo->setFocus();
        return false;
    }
    // A non-empty edit is used in place of the combo's item.
    const QString text = edit->text().isEmpty() ? combo->itemText(index) : edit->text();
    const std::optional<uint8_t> byte = FwConfig::CodeOfText(text);
    if (!byte) {
        Services::prompter().message(InputErrorText);
        if (isVisible())
            edit->setFocus();
        return false;
    }
    code = *byte;
    return true;
}

void TFwServiceForm::WriteParams()
{
    // Finish step, reached from the write acknowledge: with N rows, the first call wrote N bytes
    // from position 0 and set WritePosition to N, so N >= N lands here.
    if (WriteLength > 0 && WritePosition >= WriteLength) {
        const bool reset = FWCResetAfterChangeCheck->isChecked();
        WritePosition = 0;
        WriteLength = 0;
        // Unless the collector row holds the radar code, nothing more is sent.
        if (ConfigBuffer[FwConfig::CollectorRow] != FwConfig::RadarCollector) {
            if (reset)
                ResetAndClose();
            else
                Reread();
            return;
        }
        // The radar keeps the data: the sign's unit follows the radar's.
        if (reset)
            MainForm->Link().Exchange().OnChainEnd = [this] { ResetAndClose(); };
        else
            MainForm->Link().Exchange().OnChainEnd = [this] { Reread(); };
        SendGeneralParams();
        return;
    }
    if (WritePosition == 0) {
        // A row without a valid code stops the write before anything is sent, and leaves
        // WriteLength at 0 so the next press starts over.
        for (int r = 0; r < FwConfig::RowCount; ++r) {
            const auto i = static_cast<size_t>(r);
            if (!GetParamCode(Combo[i], Edit[i], ConfigBuffer[i]))
                return;
        }
        WriteLength = FwConfig::RowCount;
    }
    // When writeMemory refuses the write, WritePosition stays where it is and the block does not
    // count as sent.
    if (!MainForm->Link().writeMemory(ConfigBlockAddress + static_cast<uint32_t>(WritePosition),
                               QByteArrayView(reinterpret_cast<const char*>(ConfigBuffer.data() + WritePosition),
                                              WriteLength),
                               [this] { WriteParams(); }))
        return;
    WritePosition += WriteLength;
}

void TFwServiceForm::ResetAndClose()
{
    MainForm->ControllerUpdate().SoftwareReset();
    close();
}

void TFwServiceForm::SendGeneralParams()
{
    // The general parameter block is rebuilt from the last one read, which must hold at least 41
    // bytes.
    if (MainForm->Sign().LastGeneralParams.size() < 41) {
        // Zeros in place of parameters never read would wipe the sign's settings.
        MainForm->WriteLog(QStringLiteral("General parameters not read from the sign: not written.\r\n"));
        MainForm->Prompts().message(UnitNotWrittenText, {}, Prompter::Icon::Warning);
        // The handed-over chain is ended as failed instead of sending anything.
        MainForm->Link().EndHandedOverChain(false);
        return;
    }
    // OnChainEnd is empty while the request is sent and is put back only when SendRequest
    // succeeds; after a failure it stays empty.
    ReplyCallback end = std::exchange(MainForm->Link().Exchange().OnChainEnd, nullptr);
    if (!MainForm->Link().SendRequest(
            FwConfig::GeneralParamsWithUnit(MainForm->Sign().LastGeneralParams, ConfigBuffer[FwConfig::RadarUnitRow]),
            Reply::GeneralParamsWritten))
        return;
    MainForm->Link().Exchange().GeneralParamsAloneWrite = true;
    MainForm->Link().Exchange().OnChainEnd = std::move(end);
}

void TFwServiceForm::FWCCancelClick()
{
    close();
}

void TMainForm::MenuFWParamsClick()
{
    FwServiceForm->ShowModal();
}
