/*
 * Runs the sign modem dialog: the edits and groups, the reboot countdown and the optional network
 * time-sync switch. Buttons reach ButtonReadClick and ButtonWriteClick through runGuarded. A read
 * sends Cmd::ReadModemSettings and marks ModemReadPending, and ShowModemReply takes only that
 * awaited reply. That reply fills the edits, parses the version and, when the version is new
 * enough, reads the clock-settings memory into TimeSyncFlagRead. A write starts the reboot timer
 * and records in TimeSyncWritePending whether WriteTimeSyncFlag should patch and write back that
 * block once the write is acknowledged.
 */
#include "config/ModemForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/ClockCodec.h"
#include "config/DialogParts.h"
#include "config/ModemSettings.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/SignMemory.h"
#include "link/SignText.h"
#include "service/MemoryReadForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

using ClockCodec::ClockSettingsBlock;
// Ties the codec's block address to ClockSettingsAddress, and its time-sync byte to
// ModemTimeSyncAddress, so the build breaks if either definition moves without the other.
static_assert(ClockSettingsBlock::Address == ClockSettingsAddress &&
              ClockSettingsBlock::Address + ClockSettingsBlock::TimeSyncIndex == ModemTimeSyncAddress);

constexpr int ModemReadTimeoutMs = 2000;
// WriteTimeSyncFlag copies the patched settings in at this index and sends from here, so the two
// address bytes at the front of TimeSyncBlock are not written to memory.
constexpr int TimeSyncBlockDataAt = 2;  // after the address bytes
constexpr int ApnEditWidth = ModemApnNameWidth;  // what the sign stores, not more
constexpr int IpEditWidth = 44;
constexpr int PortEditWidth = 5;
// CheckBoxModemClick paints disabled edits with this; a default QColor() puts back the normal
// colour.
const QColor Greyed(0xE3, 0xE3, 0xE3);  // cl3DLight

// Puts each label in column 0 and its edit in column 1, one row per pair in the order given.
// setBuddy makes the label's mnemonic move focus to its edit. The grid is installed on the group,
// which owns it.
QGridLayout* rowsOf(QGroupBox* group, std::initializer_list<std::pair<QLabel*, QLineEdit*>> rows)
{
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const auto& [name, value] : rows) {
        name->setBuddy(value);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row++, 1);
    }
    return grid;
}

} // namespace

TModemForm::TModemForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Modem settings"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupAPN = new QGroupBox(QStringLiteral("APN"), this);
    GroupAPN->setObjectName(QStringLiteral("GroupAPN"));
    LabelAPNName = MakeLabel(GroupAPN, "LabelAPNName", QStringLiteral("Name"));
    EditAPNName = MakeEdit(GroupAPN, "EditAPNName", QString(), ApnEditWidth);
    LabelAPNUser = MakeLabel(GroupAPN, "LabelAPNUser", QStringLiteral("User"));
    EditAPNUser = MakeEdit(GroupAPN, "EditAPNUser", QString(), ModemApnUserWidth);
    LabelAPNPass = MakeLabel(GroupAPN, "LabelAPNPass", QStringLiteral("Password"));
    EditAPNPass = MakeEdit(GroupAPN, "EditAPNPass", QString(), ModemApnPasswordWidth);
    rowsOf(GroupAPN, {{LabelAPNName, EditAPNName}, {LabelAPNUser, EditAPNUser}, {LabelAPNPass, EditAPNPass}});

    GroupIP = new QGroupBox(QStringLiteral("Server"), this);
    GroupIP->setObjectName(QStringLiteral("GroupIP"));
    LabelIP = MakeLabel(GroupIP, "LabelIP", QStringLiteral("IP address"));
    EditIP = MakeEdit(GroupIP, "EditIP", QString(), IpEditWidth);
    LabelPort = MakeLabel(GroupIP, "LabelPort", QStringLiteral("Port"));
    EditPort = MakeEdit(GroupIP, "EditPort", QString(), PortEditWidth);
    rowsOf(GroupIP, {{LabelIP, EditIP}, {LabelPort, EditPort}});

    GroupPIN = new QGroupBox(QStringLiteral("SIM"), this);
    GroupPIN->setObjectName(QStringLiteral("GroupPIN"));
    LabelPIN = MakeLabel(GroupPIN, "LabelPIN", QStringLiteral("PIN"));
    EditPIN = MakeEdit(GroupPIN, "EditPIN", QString(), ModemPinWidth);
    rowsOf(GroupPIN, {{LabelPIN, EditPIN}});
    // Secrets are never shown in the clear.
    EditAPNPass->setEchoMode(QLineEdit::Password);
    EditPIN->setEchoMode(QLineEdit::Password);
    // Only the long text fields get a wider minimum; the port and PIN edits keep the width
    // MakeEdit gave them.
    for (QLineEdit* e : {EditAPNName, EditAPNUser, EditAPNPass, EditIP})
        e->setMinimumWidth(220);

    CheckBoxModem = new QCheckBox(QStringLiteral("Modem on"), this);
    CheckBoxModem->setObjectName(QStringLiteral("CheckBoxModem"));
    // It starts ticked, but FormShow unticks it before every read, so only a reply with a non-zero
    // state ticks it again.
    CheckBoxModem->setChecked(true);
    // Only replies change it.
    CheckBoxModem->setEnabled(false);
    CheckBoxModem->setFocusPolicy(Qt::NoFocus);
    // toggled fires on programmatic changes too, so a reply's setChecked re-runs the enabling
    // logic.
    connect(CheckBoxModem, &QCheckBox::toggled, this, [this] { runGuarded([this] { CheckBoxModemClick(); }); });

    GroupStatus = new QGroupBox(QStringLiteral("Status"), this);
    GroupStatus->setObjectName(QStringLiteral("GroupStatus"));
    LabelStatus = MakeLabel(GroupStatus, "LabelStatus", QStringLiteral("-"));
    LabelModemV = MakeLabel(GroupStatus, "LabelModemV", QStringLiteral("Modem firmware"));
    LabelModemVData = MakeLabel(GroupStatus, "LabelModemVData", QStringLiteral("-"));
    LabelModemVData->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    auto* status = new QGridLayout(GroupStatus);
    status->addWidget(LabelStatus, 0, 0, 1, 2);
    status->addWidget(LabelModemV, 1, 0);
    status->addWidget(LabelModemVData, 1, 1);
    status->setColumnStretch(1, 1);

    CheckBoxModemTS = new QCheckBox(QStringLiteral("Modem Network Time Sync"), this);
    CheckBoxModemTS->setObjectName(QStringLiteral("CheckBoxModemTS"));

    ButtonRead = MakeButton(this, "ButtonRead", QStringLiteral("&Read"));
    ButtonWrite = MakeButton(this, "ButtonWrite", QStringLiteral("&Write"));
    ButtonClose = MakeButton(this, "ButtonClose", QStringLiteral("&Close"));

    auto* left = new QVBoxLayout;
    left->addWidget(GroupAPN);
    left->addWidget(GroupIP);
    auto* right = new QVBoxLayout;
    right->addWidget(GroupPIN);
    right->addWidget(CheckBoxModem);
    right->addWidget(GroupStatus);
    right->addWidget(CheckBoxModemTS);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = MakeButtonRow({ButtonRead, ButtonWrite}, {ButtonClose});
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonRead, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonReadClick(); }); });
    connect(ButtonWrite, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonWriteClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { runGuarded([this] { close(); }); });
    // The header gives this timer a 1000 ms interval, so RebootCountdown counts in seconds.
    ModemRebootTimer.setOnTimer([this] { ModemRebootCountdown(); });
}

void TModemForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("ModemFormCaption"));
    lang.caption(GroupAPN, QStringLiteral("GroupAPN"));
    lang.caption(GroupIP, QStringLiteral("GroupIP"));
    lang.caption(GroupPIN, QStringLiteral("GroupPIN"));
    lang.caption(GroupStatus, QStringLiteral("GroupStatus"));
    lang.caption(LabelAPNName, QStringLiteral("LabelAPNName"), QStringLiteral(":"));
    lang.caption(LabelAPNUser, QStringLiteral("LabelAPNUser"), QStringLiteral(":"));
    lang.caption(LabelAPNPass, QStringLiteral("LabelAPNPass"), QStringLiteral(":"));
    lang.caption(LabelIP, QStringLiteral("LabelIP"), QStringLiteral(":"));
    lang.caption(LabelPort, QStringLiteral("LabelPort"), QStringLiteral(":"));
    lang.caption(LabelPIN, QStringLiteral("LabelPIN"), QStringLiteral(":"));
    lang.caption(ButtonRead, QStringLiteral("ModemButtonRead"));
    // The translated caption is kept so the countdown can add seconds to it and later restore it
    // exactly.
    ModemButtonRead = ButtonRead->text();
    lang.caption(ButtonWrite, QStringLiteral("ModemButtonWrite"));
    lang.caption(ButtonClose, QStringLiteral("ModemButtonClose"));
    lang.caption(CheckBoxModem, QStringLiteral("CheckBoxModem"));
    ModemPortError = lang.text(QStringLiteral("ModemPortError"), QStringLiteral("Port must be between 1 and 65535"));
    LabelModemV->setText(lang.text(QStringLiteral("LabelModemV"), QStringLiteral("Modem firmware")) + QLatin1Char(':'));
    CheckBoxModemTS->setText(lang.text(QStringLiteral("CheckBoxModemTS"), QStringLiteral("Modem Network Time Sync")));
    // Resets any countdown left over from before, so a fresh dialog starts with Read usable and no
    // time-sync write queued.
    RebootCountdown = RebootWaitSeconds;
    ModemRebootTimer.setEnabled(false);
    TimeSyncWritePending = false;
    setTimeSyncUnavailable();
}

void TModemForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Spontaneous show events come from the window system (for example restoring a minimised
    // window); only the program's own show calls read the modem again.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TModemForm::FormShow()
{
    // The explicit CheckBoxModemClick covers the case where the box was already unticked and no
    // toggled signal fires. Either way every field is disabled until a reply arrives.
    CheckBoxModem->setChecked(false);
    CheckBoxModemClick();
    LabelStatus->setText(QStringLiteral("-"));
    ButtonReadClick();
}

void TModemForm::CheckBoxModemClick()
{
    const bool on = CheckBoxModem->isChecked();
    // Write stays disabled while the modem reboots, even when the modem is on;
    // ModemRebootCountdown re-enables it.
    ButtonWrite->setEnabled(on && !ModemRebootTimer.Enabled());
    for (QLineEdit* e : {EditAPNName, EditAPNUser, EditAPNPass, EditIP, EditPort, EditPIN}) {
        e->setEnabled(on);
        SetEditColour(e, on ? QColor() : Greyed);
    }
}

void TModemForm::ButtonReadClick()
{
    // The modem is restarting with the new settings.
    if (ModemRebootTimer.Enabled())
        return;
    // ModemReadPending is set only once the request actually went out, so a reply nobody asked for
    // is dropped by ShowModemReply.
    if (!MainForm->Link().BeginUserExchange())
        return;
    if (MainForm->Link().SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadModemSettings)), Reply::ModemSettings,
                              ModemReadTimeoutMs))
        ModemReadPending = true;
}

void TModemForm::ButtonWriteClick()
{
    // The port is checked only as typed: an address left as read goes back as it was.
    const ModemWrite write = ModemFieldsToWrite(ModemRead, editTexts());
    if (write.PortRefused) {
        Services::prompter().message(ModemPortError);
        if (isVisible())
            EditPort->setFocus();
        return;
    }
    if (write.HoldsCode) {
        // By the order of ModemEdit.
        const std::pair<QLabel*, QLineEdit*> fields[] = {{LabelPIN, EditPIN},   {LabelAPNName, EditAPNName},
                                                         {LabelIP, EditIP},     {LabelPort, EditPort},
                                                         {LabelAPNUser, EditAPNUser}, {LabelAPNPass, EditAPNPass}};
        // HoldsCode indexes this table, and editTexts builds ModemEdits in the same order (PIN,
        // APN name, IP, port, user, password). For example, value 0 points at the PIN edit, so all
        // three orders must change together.
        const auto& [label, edit] = fields[static_cast<int>(*write.HoldsCode)];
        Services::prompter().message(MainForm->Texts().FieldHoldsSignCode.arg(FieldName(label->text())), {},
                                     Prompter::Icon::Warning);
        if (isVisible())
            edit->setFocus();
        return;
    }
    if (!MainForm->Link().BeginUserExchange())
        return;
    if (!MainForm->Link().SendRequest(EncodeModemFields(write.Fields), Reply::ModemSettingsWritten))
        return;

    // Both buttons stay locked until the countdown ends, because the modem restarts with the new
    // settings.
    ButtonWrite->setEnabled(false);
    ButtonRead->setEnabled(false);
    ModemRebootTimer.setEnabled(true);

    // The clock settings go back only as this sign's memory held them.
    if (CheckBoxModem->isChecked() && ModemVersion >= ModemTimeSyncVersion && TimeSyncBlockValid) {
        CheckBoxModemTS->setEnabled(true);
        TimeSyncWanted = CheckBoxModemTS->isChecked();
        TimeSyncWritePending = true;
    } else {
        setTimeSyncUnavailable();
        TimeSyncWritePending = false;
    }
}

// RebootCountdown starts at 60. Ticks show "Read - 60", then "- 59", down to "- 1". The next tick
// finds 0 and restores the buttons, so the wait lasts about 61 seconds before the automatic
// re-read.
void TModemForm::ModemRebootCountdown()
{
    if (RebootCountdown > 0) {
        ButtonRead->setText(ModemButtonRead + QStringLiteral(" - ") + QString::number(RebootCountdown));
        --RebootCountdown;
        return;
    }
    ButtonWrite->setEnabled(CheckBoxModem->isChecked());
    ButtonRead->setEnabled(true);
    // Resets the count so that the next write waits the full time again.
    RebootCountdown = RebootWaitSeconds;
    ButtonRead->setText(ModemButtonRead);
    ModemRebootTimer.setEnabled(false);
    if (isVisible())
        ButtonReadClick();
}

void TModemForm::ParseModemVersion(const QString& text)
{
    const std::optional<ModemVersionNumber> parsed = ParseModemVersionText(text);
    // A version that does not parse leaves the numbers alone; ShowModemReply has zeroed them just
    // before, so they stay 0 and time sync is not offered.
    if (!parsed)
        return;
    ModemVersionMajor = parsed->Major;
    ModemVersionMinor = parsed->Minor;
    ModemVersion = parsed->Number;
}

void TModemForm::ShowModemReply(const ModemReply& reply)
{
    // Only the reply to this dialog's own read request is taken, and only once.
    if (!ModemReadPending)
        return;
    ModemReadPending = false;
    CheckBoxModem->setChecked(reply.State != 0);
    CheckBoxModemClick();

    const LangTexts lang;
    MainForm->Texts().Language = lang.language();
    const QString state = QString::number(reply.State);
    // The state picks the text key. For example, state 3 tries "ModemStatus3" and, if that is
    // empty, "ModemStatusUnknown3", whose fallback is "ModemStatus: 3".
    QString status = lang.reportedText(QStringLiteral("ModemStatus") + state, QString());
    if (status.isEmpty())
        status = lang.reportedText(QStringLiteral("ModemStatusUnknown") + state, QStringLiteral("ModemStatus: ") + state);
    LabelStatus->setText(status);

    // A control character from the line shows as its code; the field goes back as it was read.
    ModemRead = reply.Read;
    // ShownModemEdits turns the raw fields into display text. ShowSignText limits each edit to the
    // width the sign stores.
    const ModemEdits shown = ShownModemEdits(ModemRead);
    ShowSignText(EditPIN, shown.Pin, ModemPinWidth);
    ShowSignText(EditAPNName, shown.ApnName, ApnEditWidth);
    ShowSignText(EditAPNUser, shown.ApnUser, ModemApnUserWidth);
    ShowSignText(EditAPNPass, shown.ApnPassword, ModemApnPasswordWidth);
    ShowSignText(EditIP, shown.Ip, IpEditWidth);
    ShowSignText(EditPort, shown.Port, PortEditWidth);

    // Each reply decides afresh: the version of an earlier sign must not offer this one a feature.
    ModemVersionMajor = 0;
    ModemVersionMinor = 0;
    ModemVersion = 0;
    LabelModemVData->setText(QStringLiteral("-"));
    if (!reply.Version.isEmpty()) {
        LabelModemVData->setText(SignText::visible(reply.Version));
        ParseModemVersion(reply.Version);
    } else if (reply.State != 0) {
        LabelModemVData->setText(QStringLiteral("< V1.6"));
    }

    // The switch stays unusable until TimeSyncFlagRead validates the block, and that block is
    // requested only for versions at or above ModemTimeSyncVersion.
    setTimeSyncUnavailable();
    if (ModemVersion >= ModemTimeSyncVersion) {
        MainForm->Link().readMemory(ClockSettingsAddress,
                             [this](const uint8_t* block, int length) { TimeSyncFlagRead(block, length); });
    }
    MainForm->ShowInfoPopup(MainForm->Texts().PopupFinish);
}

ModemEdits TModemForm::editTexts() const
{
    return {EditPIN->text(),  EditAPNName->text(), EditIP->text(),
            EditPort->text(), EditAPNUser->text(), EditAPNPass->text()};
}

void TModemForm::setTimeSyncUnavailable()
{
    TimeSyncBlockValid = false;
    CheckBoxModemTS->setChecked(false);
    CheckBoxModemTS->setEnabled(false);
}

void TModemForm::TimeSyncFlagRead(const uint8_t* block, int length)
{
    // The block is zeroed first, so a short read never leaves bytes from an earlier sign behind.
    TimeSyncBlock.fill(0);
    // The count is clamped to 0..32 bytes. A length of 40 copies 32 bytes, and -1 copies none.
    const int count = std::min<int>(std::max(length, 0), static_cast<int>(TimeSyncBlock.size()));
    std::copy_n(block, count, TimeSyncBlock.begin());
    // Only the bytes actually received are parsed; a failed parse leaves the switch disabled and
    // unticked.
    const auto settings = ClockSettingsBlock::FromMemoryBlock(TimeSyncBlock.data(), static_cast<size_t>(count));
    TimeSyncBlockValid = settings.has_value();
    TimeSyncWanted = settings && settings->TimeSyncOn();
    CheckBoxModemTS->setEnabled(TimeSyncBlockValid);
    CheckBoxModemTS->setChecked(TimeSyncWanted);
    MainForm->ShowInfoPopup(MainForm->Texts().PopupFinish);
}

void TModemForm::WriteTimeSyncFlag()
{
    // One write per '#': a repeated acknowledge writes nothing more.
    TimeSyncWritePending = false;
    // The full 32-byte block is parsed again here, not just the count read, so a block that
    // TimeSyncFlagRead failed to validate is rejected twice.
    const auto read = ClockSettingsBlock::FromMemoryBlock(TimeSyncBlock.data(), TimeSyncBlock.size());
    if (!TimeSyncBlockValid || !read)
        return;
    ClockSettingsBlock settings = *read;
    settings.SetTimeSync(TimeSyncWanted);
    // Only the time-sync setting changes; every other clock-setting byte is written back as it was
    // read.
    std::copy(settings.Bytes().begin(), settings.Bytes().end(), TimeSyncBlock.begin() + TimeSyncBlockDataAt);
    // Writes ClockSettingsBlock::Size bytes from the data offset to ClockSettingsAddress;
    // TimeSyncFlagWritten runs once the write completes.
    MainForm->Link().writeMemory(ClockSettingsAddress,
                          QByteArrayView(reinterpret_cast<const char*>(TimeSyncBlock.data() + TimeSyncBlockDataAt),
                                         ClockSettingsBlock::Size),
                          [this] { TimeSyncFlagWritten(); });
}

void TModemForm::TimeSyncFlagWritten()
{
    // The log records the value that was requested, taken from TimeSyncWanted.
    MainForm->WriteLog(QStringLiteral("Modem time sync ") +
                       (TimeSyncWanted ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    MainForm->ShowInfoPopup(MainForm->Texts().PopupFinish);
}

// ---- the main window's menu item

void TMainForm::MenuModemClick()
{
    // The dialog is modal; its own FormShow starts a fresh read each time it opens.
    ModemForm->ShowModal();
}
