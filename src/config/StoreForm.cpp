/*
 * Builds and runs the storing-parameters dialog: three geometry edits, a period radio group and
 * hidden fields for reply values. FormCreate fills captions and period texts from the language
 * file. Each program-made show greys the periods the sign's collector cannot take and sends a
 * read, and reply 't' is put into the controls through ShowStoringReply. The geometry edits are
 * checked and normalised each time one loses the focus and again before a write. The write packs
 * the edits, the period and the speed unit into a StoringWriteChoice, encodes the block and sends
 * it, awaiting the written reply.
 */
#include "config/StoreForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/DialogParts.h"
#include "config/RadioGroup.h"
#include "config/StoringParameterBlock.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/SignState.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The wait for reply 't' when the caller passes no wait of its own (waitMs 0).
constexpr int StoringReadTimeoutMs = 1000;

} // namespace

TStoreForm::TStoreForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Storing parameters"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LabelMagassag = MakeLabel(GroupBox1, "LabelMagassag", QStringLiteral("Height"));
    EditMagassag = MakeEdit(GroupBox1, "EditMagassag", QStringLiteral("0"));
    LabelUttol = MakeLabel(GroupBox1, "LabelUttol", QStringLiteral("Distance from the road"));
    EditUttol = MakeEdit(GroupBox1, "EditUttol", QStringLiteral("0"));
    LabelTavolsag = MakeLabel(GroupBox1, "LabelTavolsag", QStringLiteral("Measuring distance"));
    EditTavolsag = MakeEdit(GroupBox1, "EditTavolsag", QStringLiteral("0"));
    LabelUnit1 = MakeLabel(GroupBox1, "LabelUnit1", QStringLiteral("cm"));
    LabelUnit2 = MakeLabel(GroupBox1, "LabelUnit2", QStringLiteral("cm"));
    LabelUnit3 = MakeLabel(GroupBox1, "LabelUnit3", QStringLiteral("m"));
    // Created with no items: FormCreate gives it the period texts once the language file is
    // loaded.
    RadioPeriod = new RadioGroup({}, GroupBox1, Qt::Vertical);
    RadioPeriod->setObjectName(QStringLiteral("RadioPeriod"));
    RadioPeriod->setTitle(QStringLiteral("Storing period (minutes)"));

    EditCosdelta = MakeEdit(GroupBox1, "EditCosdelta", QString());
    EditCosdelta->setMaxLength(2);
    EditAlsoHatar = MakeEdit(GroupBox1, "EditAlsoHatar", QString());
    EditLepcso = MakeEdit(GroupBox1, "EditLepcso", QString());
    LabelAlsoHatar = MakeLabel(GroupBox1, "LabelAlsoHatar", QStringLiteral("Lowest speed class"));
    LabelLepcso = MakeLabel(GroupBox1, "LabelLepcso", QStringLiteral("Speed class step"));
    Unit1 = MakeLabel(GroupBox1, "Unit1", QStringLiteral("kmh"));
    Unit2 = MakeLabel(GroupBox1, "Unit2", QStringLiteral("kmh"));
    // Hidden from the start, and nothing in this file shows them again, yet ShowStoringReply still
    // fills them and the write sets EditCosdelta.
    for (QWidget* hidden : std::initializer_list<QWidget*>{EditCosdelta, EditAlsoHatar, EditLepcso, LabelAlsoHatar,
                                                          LabelLepcso, Unit1, Unit2})
        hidden->hide();

    auto* grid = new QGridLayout(GroupBox1);
    // One grid row per geometry value: its name label, its edit and its unit label.
    const std::tuple<QLabel*, QLineEdit*, QLabel*> rows[] = {{LabelMagassag, EditMagassag, LabelUnit1},
                                                             {LabelUttol, EditUttol, LabelUnit2},
                                                             {LabelTavolsag, EditTavolsag, LabelUnit3}};
    int row = 0;
    for (const auto& [name, value, unit] : rows) {
        // The buddy lets the label's mnemonic move the focus to the edit.
        name->setBuddy(value);
        value->setMaximumWidth(90);
        // Only these three edits get the filter, so every FocusOut that eventFilter sees comes
        // from one of them.
        value->installEventFilter(this);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(unit, row, 2);
        ++row;
    }
    // The period group sits under the three rows and spans all three columns.
    grid->addWidget(RadioPeriod, row, 0, 1, 3);
    LabelAlsoHatar->setBuddy(EditAlsoHatar);
    LabelLepcso->setBuddy(EditLepcso);

    ButtonRead = MakeButton(this, "ButtonRead", QStringLiteral("&Read"));
    ButtonWrite = MakeButton(this, "ButtonWrite", QStringLiteral("&Write"));
    ButtonClose = MakeButton(this, "ButtonClose", QStringLiteral("&Close"));
    auto* buttons = MakeButtonRow({ButtonRead, ButtonWrite}, {ButtonClose});
    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user, so longer
    // captions from the language file widen it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // The button handlers run through runGuarded, as the show and focus handlers do.
    connect(ButtonRead, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonReadClick(); }); });
    connect(ButtonWrite, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonWriteClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonCloseClick(); }); });
}

void TStoreForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("StoreFormCaption"));
    lang.caption(LabelMagassag, QStringLiteral("LabelMagassag"), QStringLiteral(":"));
    lang.caption(LabelUttol, QStringLiteral("LabelUttol"), QStringLiteral(":"));
    lang.caption(LabelTavolsag, QStringLiteral("LabelTavolsag"), QStringLiteral(":"));
    lang.caption(RadioPeriod, QStringLiteral("RadioPeriod"));
    lang.caption(LabelAlsoHatar, QStringLiteral("LabelAlsoHatar"), QStringLiteral(":"));
    lang.caption(LabelLepcso, QStringLiteral("LabelLepcso"), QStringLiteral(":"));
    lang.caption(ButtonRead, QStringLiteral("StoreButtonRead"));
    lang.caption(ButtonWrite, QStringLiteral("StoreButtonWrite"));
    lang.caption(ButtonClose, QStringLiteral("StoreButtonClose"));
    // Item indexes 0 to 2 stand for the periods 15, 30 and 60. StoringPeriodOffered,
    // StoringPeriodItem and StoringPeriodItemWritten all take or return these indexes, not the
    // texts.
    RadioPeriod->SetItems({lang.text(QStringLiteral("RadioPeriod15"), QStringLiteral("15")),
                           lang.text(QStringLiteral("RadioPeriod30"), QStringLiteral("30")),
                           lang.text(QStringLiteral("RadioPeriod60"), QStringLiteral("60"))});
    // SetItems leaves no button checked, so the first item is checked until a reply or a write
    // sets another.
    RadioPeriod->SetItemIndex(0);
    StorePeriodOwnCollector =
        lang.text(QStringLiteral("StorePeriodOwnCollector"),
                  QStringLiteral("The controller's own data collector stores in 15-minute periods only."));
    // Greys the items for the current sign now. FormShow and ShowStoringReply run it again, since
    // another sign may be connected by then.
    OfferPeriods();
    NotValidFloat = lang.text(QStringLiteral("NotValidFloat"), QStringLiteral("Not a valid float number!"));
    GeometryTooLarge = lang.text(QStringLiteral("GeometryTooLarge"), QStringLiteral("The value must be at most 65535."));
    EditAlsoHatar->setReadOnly(true);
    EditLepcso->setReadOnly(true);
    // The unit labels start as cm, cm, m and kmh, and they change only when SetSpeedUnit is called
    // with SpeedUnitMph.
    SetSpeedUnit(SpeedUnitKmh);
}

void TStoreForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Only a show made by the program, such as ShowModal, reads the sign; a spontaneous show from
    // the window system, such as a restore, does not.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TStoreForm::FormShow()
{
    // The periods are offered for the sign connected now, then the window reads as if Read had
    // been pressed.
    OfferPeriods();
    ButtonReadClick();
}

void TStoreForm::OfferPeriods()
{
    // A null MainForm gives an empty collector code rather than a dereference.
    const QString collector = MainForm ? MainForm->Sign().DataCollectorCode : QString();
    for (int i = 0; i < RadioPeriod->Count(); ++i) {
        const bool offered = StoringPeriodOffered(collector, i);
        QRadioButton* item = RadioPeriod->Button(i);
        item->setEnabled(offered);
        // Also the screen reader's description of the greyed item.
        item->setToolTip(offered ? QString() : StorePeriodOwnCollector);
    }
}

void TStoreForm::ButtonReadClick()
{
    // When the line is busy and BeginUserExchange refuses, no request goes out and no flag is set.
    if (!MainForm->Link().BeginUserExchange())
        return;
    // The flag is set only if the request actually went out. It marks the coming 't' as this
    // window's read, not a chain step's, because chain reads call RequestStoringParameters
    // directly.
    if (RequestStoringParameters())
        MainForm->Link().Exchange().StoreReadByUser = true;
}

bool TStoreForm::RequestStoringParameters(LineOperation operation, int waitMs)
{
    // Sends the one-byte read command and waits for reply 't'. A waitMs of 0 or less takes
    // StoringReadTimeoutMs, so waitMs 0 waits 1000 ms and waitMs 2500 waits 2500 ms.
    return MainForm->Link().SendRequest(operation, QByteArray(1, static_cast<char>(Cmd::ReadStoringParams)),
                                        Reply::StoringParams, waitMs > 0 ? waitMs : StoringReadTimeoutMs);
}

void TStoreForm::ButtonCloseClick()
{
    close();
}

void TStoreForm::SetSpeedUnit(int unit)
{
    // Any value other than SpeedUnitMph counts as km/h: SetSpeedUnit(5) gives kmh labels, and
    // speedUnit_ only ever holds one of the two constants.
    speedUnit_ = unit == SpeedUnitMph ? SpeedUnitMph : SpeedUnitKmh;
    const bool mph = speedUnit_ == SpeedUnitMph;
    LabelUnit1->setText(mph ? QStringLiteral("inch") : QStringLiteral("cm"));
    // The distance-from-road label copies the height label, so the two always show the same unit.
    LabelUnit2->setText(LabelUnit1->text());
    LabelUnit3->setText(mph ? QStringLiteral("ft") : QStringLiteral("m"));
    Unit1->setText(mph ? QStringLiteral("mph") : QStringLiteral("kmh"));
    Unit2->setText(Unit1->text());
}

bool TStoreForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // A box or another window taking the focus is no leaving of the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // checking_ stops a second check from starting inside the first. The setFocus in
        // EditMagassagExit moves the focus between edits, which sends another FocusOut.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !checking_)
            runGuarded([this] { EditMagassagExit(); });
    }
    // The event is passed on in every case; the filter never swallows it.
    return TForm::eventFilter(watched, event);
}

bool TStoreForm::EditMagassagExit()
{
    checking_ = true;
    // The locale's decimal separator is handed to ParseGeometryText with each text.
    const QString separator = Services::locale().decimalSeparator();
    QLineEdit* const edits[] = {EditMagassag, EditUttol, EditTavolsag};
    uint16_t values[3] = {};
    // The three edits are parsed in order and the first bad one stops the check. An earlier edit
    // holding a negative value has already been set to 0 by then; the other texts are rewritten
    // only after all three pass.
    for (int i = 0; i < 3; ++i) {
        const GeometryValue v = ParseGeometryText(edits[i]->text(), separator);
        if (v.status != GeometryValue::Status::Ok) {
            // Refused rather than sent modulo 65536: the sign would hold another number.
            Services::prompter().message(v.status == GeometryValue::Status::TooLarge ? GeometryTooLarge : NotValidFloat);
            // The focus moves only while the window is visible, but the text is selected either
            // way.
            if (isVisible())
                edits[i]->setFocus();
            edits[i]->selectAll();
            // checking_ is cleared on both returns, so the next FocusOut is checked again.
            checking_ = false;
            return false;
        }
        if (v.negative)
            edits[i]->setText(QStringLiteral("0"));
        values[i] = v.value;
    }
    // Each edit now shows its value as a plain decimal integer, from 0 to 65535 because values
    // holds uint16_t.
    for (int i = 0; i < 3; ++i)
        edits[i]->setText(QString::number(values[i]));
    checking_ = false;
    return true;
}

void TStoreForm::ButtonWriteClick()
{
    // What was typed since the last check is checked now: nothing unchecked goes out.
    if (!EditMagassagExit())
        return;
    // Refused while a long operation holds the line: nothing of the window changes either.
    if (!MainForm->Link().BeginUserExchange())
        return;
    // After EditMagassagExit each edit holds a decimal from 0 to 65535, so the toUInt calls and
    // the casts below keep the value unchanged.
    StoringWriteChoice choice;
    choice.DataCollectorCode = MainForm->Sign().DataCollectorCode;
    choice.Unit = speedUnit_;
    choice.PeriodItem = RadioPeriod->ItemIndex();
    choice.DefAlsoHatar = MainForm->Texts().DefAlsoHatar;
    choice.Height = static_cast<uint16_t>(EditMagassag->text().toUInt());
    choice.Offset = static_cast<uint16_t>(EditUttol->text().toUInt());
    choice.Distance = static_cast<uint16_t>(EditTavolsag->text().toUInt());
    // The radio is moved to the item that StoringPeriodItemWritten gives for this choice, which
    // can differ from the user's pick. The block is then built from the same choice.
    RadioPeriod->SetItemIndex(StoringPeriodItemWritten(choice));
    // In the reply's terms, 0 stands for a raw CosDelta of 100, since ShowStoringReply shows the
    // raw value minus 100.
    EditCosdelta->setText(QStringLiteral("0"));
    (void)MainForm->Link().SendRequest(EncodeStoringBlock(StoringBlockToWrite(choice)), Reply::StoringParamsWritten);
}

void TStoreForm::ShowStoringReply(const StoringParameterBlock& block)
{
    // The periods are re-offered before the period is set, so they match the sign that answered.
    OfferPeriods();
    // The raw value is cast to int before the subtraction, so values below 100 show as negative
    // numbers: a raw 103 reads 3 and a raw 98 reads -2.
    EditCosdelta->setText(QString::number(static_cast<int>(block.CosDelta) - 100));
    EditAlsoHatar->setText(QString::number(block.LowestClass));
    EditLepcso->setText(QString::number(block.ClassStep));
    // SetItemIndex turns an index past the last item into the last item.
    RadioPeriod->SetItemIndex(StoringPeriodItem(block.Period));
    EditMagassag->setText(QString::number(block.Height));
    EditUttol->setText(QString::number(block.Offset));
    EditTavolsag->setText(QString::number(block.Distance));
}

// ---- the main window's menu item

void TMainForm::MenuStoringClick()
{
    // A modal show is not spontaneous, so showEvent runs FormShow and each opening reads the sign.
    StoreForm->ShowModal();
}
