/*
 * Drives the clock dialog: it reads the sign's clock into the date and time pickers and writes
 * either the PC's time or the picked one. For signs that have a time-zone block, a memory read
 * follows each clock read, and each window write is followed by a write-back of the block with the
 * new offset and DST. Each request that goes out records what the reply handlers must match:
 * TakeClockRead and TakeClockWrite hand over the pending read or write and clear it, and
 * ForgetPendingRequests drops both. A timer keeps the PC time text current while the window shows.
 */
#include "config/TimeForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/PickerFormats.h"
#include "app/QtLanguage.h"
#include "app/Services.h"
#include "config/ClockCodec.h"
#include "config/PackedBcd.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/ReplyPayload.h"
#include "link/SignConnector.h"
#include "link/SignMemory.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/MemoryReadForm.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QTimeZone>

#include <algorithm>

namespace {

// The wait for the clock reply of the window's own read.
constexpr int ClockReadTimeoutMs = 1000;
// The lower bound of both pickers.
const QDate EarliestDate(1970, 1, 1);

void showReady()
{
    MainForm->ShowInfoPopup(MainForm->Texts().PopupFinish);
}

} // namespace

TTimeForm::TTimeForm(QWidget* parent)
    : TForm(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Wraps a member handler in a slot that runs it through runGuarded.
    const auto guarded = [this](void (TTimeForm::*handler)()) {
        return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(ButtonRead, &QPushButton::clicked, this, guarded(&TTimeForm::ButtonReadClick));
    connect(ButtonWrite, &QPushButton::clicked, this, guarded(&TTimeForm::ButtonWriteClick));
    connect(ButtonClose, &QPushButton::clicked, this, guarded(&TTimeForm::ButtonCloseClick));
    // Picking a date or a time means the user wants that one sent.
    connect(DatePicker, &QDateEdit::dateChanged, this, guarded(&TTimeForm::KeziDatumValaszt));
    // showOnPickers blocks these signals, so when the program moves the pickers the source radio
    // is left alone; only the user's picks select the manual source.
    connect(TimePicker, &QTimeEdit::timeChanged, this, guarded(&TTimeForm::KeziDatumValaszt));
    // A mouse press in the PC time text selects the PC source, through eventFilter.
    EditPcDatum->installEventFilter(this);
    PcIdoTimer.setOnTimer([this] { PcIdoFrissites(); });
}

// Thin forwards to PackedBcd.
uint8_t TTimeForm::ToBcd(int32_t value)
{
    return PackedBcd::ToBcd(value);
}

int32_t TTimeForm::FromBcd(uint8_t byte)
{
    return PackedBcd::FromBcd(byte);
}

void TTimeForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("TimeFormCaption"));
    lang.caption(LabelDatum, QStringLiteral("LabelDatum"));
    lang.caption(ButtonRead, QStringLiteral("TimeButtonRead"));
    lang.caption(ButtonWrite, QStringLiteral("TimeButtonWrite"));
    lang.caption(ButtonClose, QStringLiteral("TimeButtonClose"));
    DatePicker->setDisplayFormat(lang.text(QStringLiteral("DateFormat"), QStringLiteral("yyyy MMMd")));
    TimePicker->setDisplayFormat(lang.text(QStringLiteral("TimeFormat"), QStringLiteral("HH:mm")));
    lang.caption(RadioPcDatum, QStringLiteral("RadioPcDate"));
    lang.caption(RadioKeziDatum, QStringLiteral("RadioManualDate"));
    lang.caption(LabelPcDatum, QStringLiteral("LabelPcDate"));
    lang.caption(LabelDatum, QStringLiteral("LabelDate"));
    lang.caption(LabelNincsMpUzenet, QStringLiteral("LabelNoSecondsMsg"));
    // The time picker shares the date's label.
    TimePicker->setAccessibleName(LabelDatum->text());
    LabelTimezone->setText(lang.text(QStringLiteral("LabelTimezone"), QStringLiteral("Timezone offset:")));
    CheckBoxDST->setText(lang.text(QStringLiteral("CheckBoxDST"), QStringLiteral("DST active")));
    // Shown when the time-zone text cannot be taken at write time.
    TimezoneRangeError = lang.text(QStringLiteral("TimezoneRangeError"),
                                   QStringLiteral("The time-zone offset must be a whole number from -14 to +14."));

    // Month names and the drop-down calendar in the program's language.
    DatePicker->setLocale(QtLanguage::locale(lang.language()));
    PickerFormats::useLocaleDate(DatePicker);
    PickerFormats::useLocaleTime(TimePicker);

    // The pickers announce the change of their value: the source is set after them.
    const QSignalBlocker blockDate(DatePicker);
    const QSignalBlocker blockTime(TimePicker);
    // Both pickers start at the PC's current time, and they accept nothing earlier than
    // EarliestDate.
    const QDateTime now = Services::clock().now();
    DatePicker->setMinimumDate(EarliestDate);
    TimePicker->setMinimumDate(EarliestDate);
    showOnPickers(now.date(), now.time());

    // The zone fields start empty with offset 0 and DST off, and no zone write is pending until a
    // write asks for one.
    EditTimezone->clear();
    TimezoneHours = 0;
    DstOn = false;
    TimezoneWritePending = false;
    // PcIdoFrissites fills the PC time now and enables the timer at its end, so the next line
    // turns the timer off until the window shows.
    PcIdoFrissites();
    PcIdoTimer.setEnabled(false);
}

void TTimeForm::showEvent(QShowEvent* event)
{
    // FormShow runs before TForm's own show handling; a spontaneous show from the window system
    // does not re-read.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
    TForm::showEvent(event);
}

void TTimeForm::hideEvent(QHideEvent* event)
{
    // A hide made by the program, such as close, stops the timer and clears ClockFormOpen; a
    // spontaneous hide from the window system does not.
    if (!event->spontaneous())
        runGuarded([this] { FormClose(); });
    TForm::hideEvent(event);
}

bool TTimeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditPcDatum && event->type() == QEvent::MouseButtonPress)
        runGuarded([this] { PcDatumValaszt(); });
    return TForm::eventFilter(watched, event);
}

void TTimeForm::FormShow()
{
    // The note about missing seconds shows for signs that do not take seconds.
    LabelNincsMpUzenet->setVisible(!withSeconds());
    // Only a block read while this window shows may be written back.
    TimezoneBlockValid = false;
    ButtonReadClick();
    PcIdoTimer.setEnabled(true);
}

void TTimeForm::FormClose()
{
    PcIdoTimer.setEnabled(false);
    // MainForm may be null here, and then the flag is left alone.
    if (MainForm)
        MainForm->Connection().ClockFormOpen = false;
}

void TTimeForm::ButtonCloseClick()
{
    close();
}

void TTimeForm::PcIdoFrissites()
{
    PcIdoTimer.setEnabled(false);
    const LocaleFormats& locale = Services::locale();
    const QDateTime now = Services::clock().now();
    // setText drops the selection, so its position is saved and restored, and a selection in the
    // text survives each tick; selectionStart is -1 when nothing is selected.
    const int start = EditPcDatum->selectionStart();
    const int length = EditPcDatum->selectionLength();
    EditPcDatum->setText(now.date().toString(locale.shortDateFormat()) + QLatin1Char(' ') +
                         now.time().toString(locale.timeFormat()));
    if (start >= 0)
        EditPcDatum->setSelection(start, length);
    PcIdoTimer.setEnabled(true);
}

void TTimeForm::showOnPickers(const QDate& date, const QTime& time)
{
    // The wall clock as it reads: a time edit keeps UTC, and a local date and time
    // handed to it would be converted (shifted by the PC's offset, or refused in a gap).
    const QSignalBlocker blockDate(DatePicker);
    const QSignalBlocker blockTime(TimePicker);
    DatePicker->setDate(date);
    TimePicker->setTime(time);
}

void TTimeForm::KeziDatumValaszt()
{
    RadioKeziDatum->setChecked(true);
}

void TTimeForm::PcDatumValaszt()
{
    RadioPcDatum->setChecked(true);
}

bool TTimeForm::withSeconds() const
{
    // Seconds go out only to firmware that IsExtendedFirmware reports as extended.
    return MainForm->Connector().IsExtendedFirmware();
}

void TTimeForm::ButtonReadClick()
{
    // When BeginUserExchange refuses, no request goes out and no read is marked pending.
    if (!MainForm->Link().BeginUserExchange())
        return;
    // clockReadPending_ is set only when the request went out; TakeClockRead hands it over once.
    if (MainForm->Link().SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadClock)), Reply::Clock,
                                     ClockReadTimeoutMs))
        clockReadPending_ = true;
}

void TTimeForm::disableTimezoneControls()
{
    // Clears and disables the zone edit and the DST box, so nothing stale is left for a write.
    EditTimezone->clear();
    EditTimezone->setEnabled(false);
    CheckBoxDST->setChecked(false);
    CheckBoxDST->setEnabled(false);
}

int TTimeForm::PcTimezoneBiasMinutes()
{
    // Standard time, as the sign keeps daylight saving apart; seconds east of UTC.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // standardTimeOffset is in seconds east of UTC, and the result is a bias in minutes west.
    // UTC+1 gives 3600 s and -60; UTC-5 gives -18000 s and 300.
    return -zone.standardTimeOffset(Services::clock().now()) / 60;
}

void TTimeForm::ButtonWriteClick()
{
    // The window's write is a new exchange of the user: nothing is armed while it is refused.
    if (!MainForm->Link().BeginUserExchange())
        return;
    // 1. The time zone goes after the clock, when this sign has one and it was read.
    if (VersionGates::hasTimezoneBlock(MainForm->Sign().SignVersionNumber) && TimezoneBlockValid) {
        // Refused rather than written modulo 256 or swapped for the PC's zone: the sign
        // would keep another zone. Nothing typed is the PC's zone.
        const QString text = EditTimezone->text();
        // An empty edit takes the PC's standard-time zone through its bias; typed text is parsed,
        // and text that cannot be taken gives no value.
        const std::optional<int> typed =
            text.isEmpty() ? std::optional<int>(ClockCodec::TimezoneHoursFromBias(PcTimezoneBiasMinutes()))
                           : ClockCodec::TimezoneHoursFromText(text.toStdString());
        // A refused zone stops the whole write: the clock is not sent either.
        if (!typed) {
            TimezoneWritePending = false;
            Services::prompter().message(TimezoneRangeError);
            if (isVisible())
                EditTimezone->setFocus();
            EditTimezone->selectAll();
            return;
        }
        // TimezoneHours and DstOn hold what WriteTimezone puts into the block, and
        // TimezoneWritePending marks that a zone write is due after the clock.
        TimezoneHours = *typed;
        DstOn = CheckBoxDST->isChecked();
        TimezoneWritePending = true;
    } else {
        // Either this sign has no zone block or none was read during this show, so the controls go
        // off and no zone write follows.
        disableTimezoneControls();
        TimezoneWritePending = false;
    }

    // 2.-4. The clock from the chosen source.
    if (RadioPcDatum->isChecked()) {
        const QDateTime now = Services::clock().now();
        const QDate date = now.date();
        const QTime time = now.time();
        // The seconds are passed on, and sendClock decides with withSeconds whether the encoded
        // block carries them.
        sendClock(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                  ClockWriter::Window);
        // The shown time is rebuilt without milliseconds.
        if (withSeconds()) // the pickers show what went out
            showOnPickers(date, QTime(time.hour(), time.minute(), time.second()));
    } else {
        const QDate date = DatePicker->date();
        const QTime time = TimePicker->time();
        // The pickers' source always sends second 0.
        sendClock(date.year(), date.month(), date.day(), time.hour(), time.minute(), 0, ClockWriter::Window);
    }
}

void TTimeForm::SendPcTime()
{
    const QDateTime now = Services::clock().now();
    // The connection's write of the PC time, marked ClockWriter::Connection so that it goes out in
    // the running chain.
    sendClock(now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
              now.time().second(), ClockWriter::Connection);
}

void TTimeForm::sendClock(int year, int month, int day, int hour, int minute, int second, ClockWriter by)
{
    const bool seconds = withSeconds();
    const std::vector<uint8_t> payload = ClockCodec::ClockBlock::At(year, month, day, hour, minute, second).Encode(seconds);
    // The expected reply code depends on whether seconds went out, and TakeClockWrite matches on
    // this code.
    const uint8_t reply = seconds ? Reply::ClockWithSecondsSet : Reply::ClockSet;
    // The connection's write goes out as the chain it ends.
    const LineOperation operation =
        by == ClockWriter::Connection ? MainForm->Link().ExchangeOperation() : LineOperation::None;
    if (!MainForm->Link().SendRequest(
            operation, QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size())),
            reply))
        return;
    // The write is recorded only if it was sent, and a second write before the reply replaces the
    // first.
    pendingWrite_ = {reply, by};
}

TTimeForm::PendingClockWrite TTimeForm::TakeClockWrite(uint8_t reply)
{
    // A reply with another code gets an empty PendingClockWrite and leaves the recorded write in
    // place.
    if (pendingWrite_.reply != reply)
        return {};
    const PendingClockWrite write = pendingWrite_;
    pendingWrite_ = {};
    return write;
}

bool TTimeForm::TakeClockRead()
{
    // Take-and-clear, so a second call for the same reply returns false.
    const bool pending = clockReadPending_;
    clockReadPending_ = false;
    return pending;
}

void TTimeForm::ForgetPendingRequests()
{
    pendingWrite_ = {};
    clockReadPending_ = false;
}

void TTimeForm::ClockRead(const ReplyPayload& reply)
{
    const QByteArray& bytes = reply.bytes();
    const auto clock =
        ClockCodec::ClockBlock::DecodeReply(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    // The pickers get the date and the hour and minute; the reply's seconds are not shown.
    if (clock) {
        showOnPickers(QDate(clock->Year, clock->Month, clock->Day), QTime(clock->Hour, clock->Minute));
        // The ready popup can show again when the zone block read ends.
        showReady();
    } else {
        QString raw;
        // Reply bytes 1 to 6 go to the log in unpadded upper-case hex: 5 logs as " 5" and 26 as "
        // 1A".
        for (int i = 1; i <= 6; ++i)
            raw += QStringLiteral(" %1").arg(reply[i], 0, 16).toUpper();
        MainForm->WriteLog(QStringLiteral("Internal clock error:") + raw + QStringLiteral("\r\n"));
        const QDateTime now = Services::clock().now();
        // With no readable clock, the pickers fall back to the PC's current time.
        showOnPickers(now.date(), now.time());
        MainForm->Prompts().message(MainForm->Texts().DateConvError);
    }

    if (VersionGates::hasTimezoneBlock(MainForm->Sign().SignVersionNumber)) {
        // A failed read leaves nothing to write back.
        TimezoneBlockValid = false;
        // Reads the settings block at ClockSettingsAddress; TimezoneBlockRead receives the bytes,
        // or a null block.
        MainForm->Link().readMemory(ClockSettingsAddress,
                             [this](const uint8_t* block, int length) { TimezoneBlockRead(block, length); });
    } else {
        disableTimezoneControls();
        TimezoneBlockValid = false;
        showReady();
    }
}

void TTimeForm::TimezoneBlockRead(const uint8_t* block, int length)
{
    TimezoneBlock.fill(0);
    // A null block or a negative length copies nothing, and longer data is cut to TimezoneBlock's
    // size. A length of 3 copies 3 bytes and leaves the rest 0.
    const int count = block ? std::clamp(length, 0, static_cast<int>(TimezoneBlock.size())) : 0;
    std::copy_n(block, count, TimezoneBlock.begin());
    // Only the copied bytes are parsed, so a short block can fail here.
    const auto settings = ClockCodec::ClockSettingsBlock::FromMemoryBlock(TimezoneBlock.data(), static_cast<size_t>(count));
    if (!settings) {
        TimezoneBlockValid = false;
        disableTimezoneControls();
        return;
    }
    EditTimezone->setEnabled(true);
    CheckBoxDST->setEnabled(true);
    CheckBoxDST->setChecked(settings->DstOn());
    EditTimezone->setText(QString::fromStdString(ClockCodec::TimezoneText(settings->TimezoneHours())));
    // Only now may WriteTimezone write the block back.
    TimezoneBlockValid = true;
    showReady();
}

void TTimeForm::WriteTimezone()
{
    const auto read = ClockCodec::ClockSettingsBlock::FromMemoryBlock(TimezoneBlock.data(), TimezoneBlock.size());
    // When no block was read or it cannot be parsed, only the clock was set, and the log and popup
    // say so.
    if (!TimezoneBlockValid || !read) {
        // Nothing of this sign to write back: the clock alone was set.
        MainForm->WriteLog(QStringLiteral("Time set.\r\n"));
        showReady();
        return;
    }
    ClockCodec::ClockSettingsBlock settings = *read;
    settings.SetDst(DstOn);
    settings.SetTimezoneHours(TimezoneHours);
    // The settings go in from offset 2, and only the Size bytes from offset 2 are written, so the
    // block's first two bytes stay as read and are not sent.
    std::copy(settings.Bytes().begin(), settings.Bytes().end(), TimezoneBlock.begin() + 2);
    MainForm->Link().writeMemory(ClockSettingsAddress,
                          QByteArrayView(reinterpret_cast<const char*>(TimezoneBlock.data() + 2),
                                         ClockCodec::ClockSettingsBlock::Size),
                          [this] { TimezoneWritten(); });
}

void TTimeForm::TimezoneWritten()
{
    // Both lines are logged only after the memory write reports back.
    MainForm->WriteLog(QStringLiteral("Time zone set.\r\n"));
    MainForm->WriteLog(QStringLiteral("Time set.\r\n"));
    showReady();
}
