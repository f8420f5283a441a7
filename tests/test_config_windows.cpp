// The storing, Bluetooth, factory-identifier and modem windows against a
// scripted port: what each sends, what each reply does to the controls.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/DialogParts.h"
#include "config/GyariForm.h"
#include "config/ModemForm.h"
#include "config/RadioGroup.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "link/ControllerFrame.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "shell/MessageForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/MainWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QApplication>
#include <QAccessible>

#include <array>

namespace {

// A run of n zero bytes, used for the fixed-width padding of the frames.
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Builds a 'w' reply: state byte, PIN "1234", APN name padded to 30 bytes, address to 50, user and
// password to 10 each, version text to 10, 116 bytes in all with the code.
QByteArray modemReply(int state, const QByteArray& version, const QByteArray& address = "10.0.0.1:5000")
{
    QByteArray p = QByteArray("w") + char(state) + "1234" + QByteArray("internet") + zeros(22);
    p += address + zeros(50 - int(address.size()));
    p += QByteArray("user") + zeros(6) + QByteArray("secret") + zeros(4);
    p += version + zeros(10 - int(version.size()));
    return p;
}

// The memory block at 104 with the time-sync byte (110) set.
QByteArray clockBlock(uint8_t timeSync)
{
    // Sixteen bytes 0x50..0x5F from address 104, so index 6 is address 110, the time-sync byte.
    QByteArray memory;
    for (int i = 0; i < 16; ++i)
        memory += char(0x50 + i);
    memory[6] = char(timeSync);
    return memoryBlockOf(104, memory);
}

// Drives the windows against a scripted port: each call records what the program wrote, and tick
// hands it one reply.
class ConfigWindows : public MainWindowFixture
{
protected:
    // One receive tick over these bytes; what the program wrote meanwhile.
    QByteArray tick(const QByteArray& replyPayload) { return MainWindowFixture::tick(frameOf(replyPayload)); }
    // 'W' and its reply; what the program wrote after the reply.
    QByteArray readModem(const QByteArray& reply)
    {
        // The read must go out as a bare 'W' before the reply is fed; the returned bytes are
        // whatever the reply caused, for example the '[' read at 104 for a V1.07 modem.
        EXPECT_EQ(payloadOf(sent([] { ModemForm->ButtonReadClick(); })), QByteArray("W"));
        return tick(reply);
    }
};

// ---- storing parameters

TEST_F(ConfigWindows, StoringReadFillsTheWindowAndEndsWithReady)
{
    // A read from the button marks the exchange as the user's and waits one second for 't'.
    EXPECT_EQ(payloadOf(sent([] { StoreForm->ButtonReadClick(); })), QByteArray("T"));
    EXPECT_TRUE(MainForm->Link().Exchange().StoreReadByUser);
    EXPECT_EQ(AwaitedReply(), 't');
    EXPECT_EQ(ReplyInterval(), 1000);

    // The reply resets the tag to 0 whatever it held before.
    StoreForm->RadioPeriod->Tag = 5;
    MessageForm->hide();
    // Nothing goes out after the reply; the little-endian pairs C2 01, 2C 01 and 28 00 give 450,
    // 300 and 40.
    EXPECT_TRUE(tick(QByteArray::fromHex("74 64 03 0A 05 C2 01 2C 01 28 00")).isEmpty());
    EXPECT_EQ(StoreForm->EditCosdelta->text(), QStringLiteral("0"));
    EXPECT_EQ(StoreForm->EditAlsoHatar->text(), QStringLiteral("10"));
    EXPECT_EQ(StoreForm->EditLepcso->text(), QStringLiteral("5"));
    EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), 2);  // 3 is taken as 60 minutes
    EXPECT_EQ(StoreForm->RadioPeriod->Tag, 0);
    EXPECT_EQ(StoreForm->EditMagassag->text(), QStringLiteral("450"));
    EXPECT_EQ(StoreForm->EditUttol->text(), QStringLiteral("300"));
    EXPECT_EQ(StoreForm->EditTavolsag->text(), QStringLiteral("40"));
    EXPECT_FALSE(MainForm->Link().Exchange().StoreReadByUser);
    // The ready message is shown once the user's read is answered, and StoreReadByUser is cleared.
    EXPECT_TRUE(MessageForm->isVisible());
    // The user's read is never followed by the clock, whatever the menu says.
    MainForm->MenuAutoTime->setChecked(true);
    sent([] { StoreForm->ButtonReadClick(); });
    EXPECT_TRUE(tick(QByteArray::fromHex("74 64 07 0A 0A 00 00 00 00 00 00")).isEmpty());
    // A period byte of 7 ends at index 0.
    EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), 0);
}

TEST_F(ConfigWindows, StoringWriteFollowsCollectorAndUnit)
{
    MainForm->Sign().DataCollectorCode = QStringLiteral("H");
    MainForm->Texts().DefAlsoHatar = 10;
    StoreForm->EditMagassag->setText(QStringLiteral("450"));
    StoreForm->EditUttol->setText(QStringLiteral("300"));
    StoreForm->EditTavolsag->setText(QStringLiteral("40"));
    StoreForm->RadioPeriod->SetItemIndex(1);
    // 450, 300 and 40 go out little-endian as C2 01, 2C 01 and 28 00, after the period 01 and the
    // two 0A bytes.
    EXPECT_EQ(payloadOf(sent([] { StoreForm->ButtonWriteClick(); })).toHex(' ').toUpper(),
              QByteArray("53 64 01 0A 0A C2 01 2C 01 28 00"));
    EXPECT_EQ(AwaitedReply(), 's');

    // Each write below is pressed once the one before was answered.
    DisarmReply();
    StoreForm->SetSpeedUnit(1);
    EXPECT_EQ(StoreForm->LabelUnit1->text(), QStringLiteral("inch"));
    EXPECT_EQ(StoreForm->LabelUnit3->text(), QStringLiteral("ft"));
    // Switching the unit changes bytes 3..4 of the write, and the labels follow the unit.
    EXPECT_EQ(payloadOf(sent([] { StoreForm->ButtonWriteClick(); })).mid(3, 2), QByteArray("\x06\x05"));

    DisarmReply();
    MainForm->Sign().DataCollectorCode = QStringLiteral("S");
    StoreForm->RadioPeriod->SetItemIndex(2);
    StoreForm->SetSpeedUnit(0);
    // With collector "S" the 60 minutes at index 2 cannot be kept, so the period goes out as 00.
    EXPECT_EQ(payloadOf(sent([] { StoreForm->ButtonWriteClick(); })).mid(2, 3), QByteArray("\x00\x0A\x0A", 3));
    EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), 0);  // falls back to 15 minutes

    MessageForm->hide();
    // The 's' acknowledge shows the message and stops the reply timer.
    tick("s");
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_FALSE(ReplyTimerRunning());
}

TEST_F(ConfigWindows, PeriodsTheCollectorCannotKeepAreGreyedAndSayWhy)
{
    // The controller's collector stores quarter hours whatever is chosen: its
    // sign offers 30 and 60 minutes greyed, and the write sends what it always sent.
    const struct
    {
        const char* collector;
        std::array<bool, 3> offered;
        // The expected bytes after a read of period 02; only "H" keeps that period.
        const char* sent;  // period, lowest class, step after a read of period 60
    } cases[] = {
        {"H", {true, true, true}, "02 0A 0A"},
        {"S", {true, false, false}, "00 0A 0A"},
        {"", {true, false, false}, "00 0A 0A"},
    };
    MainForm->Texts().DefAlsoHatar = 10;
    // An empty reason would let the tooltip checks below match the case of an enabled item.
    ASSERT_FALSE(StoreForm->StorePeriodOwnCollector.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collector);
        MainForm->Sign().DataCollectorCode = QString::fromLatin1(c.collector);
        // Showing the window reads the block first; the reply then sets the period to index 2.
        EXPECT_EQ(payloadOf(sent([] { StoreForm->FormShow(); })), QByteArray("T"));
        tick(QByteArray::fromHex("74 64 02 0A 0A C2 01 2C 01 28 00"));
        // What the sign holds is shown, greyed or not.
        EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), 2);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            QRadioButton* item = StoreForm->RadioPeriod->Button(i);
            EXPECT_EQ(item->isEnabled(), c.offered[static_cast<size_t>(i)]);
            // A greyed item carries the reason both as tooltip and as the description a screen
            // reader gets; an offered one carries neither.
            const QString why = c.offered[static_cast<size_t>(i)] ? QString() : StoreForm->StorePeriodOwnCollector;
            EXPECT_EQ(item->toolTip(), why);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            ASSERT_TRUE(accessible);
            EXPECT_EQ(accessible->text(QAccessible::Description), why);
        }
        const QByteArray written = payloadOf(sent([] { StoreForm->ButtonWriteClick(); }));
        EXPECT_EQ(written.mid(2, 3).toHex(' ').toUpper(), QByteArray(c.sent));
        // After the write the radio group shows what went out: index 2 for "H", 0 for the others.
        EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), written.at(2));
        // Answers the write so the next case starts with nothing awaited.
        tick("s");
    }

    // The reason in Hungarian, from the code page of the language file.
    QByteArray lang = folder.read(QStringLiteral("Lang.ini"));
    lang.replace("Lang=En", "Lang=Hu");
    folder.write(QStringLiteral("Lang.ini"), lang);
    // FormCreate reloads the texts from the edited language file, and the tooltip of a greyed item
    // follows the new reason.
    StoreForm->FormCreate();
    EXPECT_EQ(StoreForm->StorePeriodOwnCollector,
              QString::fromUtf8("A vezérlő saját adatgyűjtője csak 15 perces periódusokban tárol."));
    EXPECT_EQ(StoreForm->RadioPeriod->Button(2)->toolTip(), StoreForm->StorePeriodOwnCollector);
}

TEST_F(ConfigWindows, GeometryCheckRoundsRefusesAndKeepsTheFocus)
{
    // With a comma as decimal separator, 12,6 becomes 13, -5 becomes 0 and 2,5 becomes 2, all
    // without a prompt.
    locale.decimal = QStringLiteral(",");
    StoreForm->EditMagassag->setText(QStringLiteral("12,6"));
    StoreForm->EditUttol->setText(QStringLiteral("-5"));
    StoreForm->EditTavolsag->setText(QStringLiteral("2,5"));
    EXPECT_TRUE(StoreForm->EditMagassagExit());
    EXPECT_EQ(StoreForm->EditMagassag->text(), QStringLiteral("13"));
    EXPECT_EQ(StoreForm->EditUttol->text(), QStringLiteral("0"));
    EXPECT_EQ(StoreForm->EditTavolsag->text(), QStringLiteral("2"));
    EXPECT_TRUE(prompter.shown.empty());

    struct Case
    {
        const char* height;
        const char* offset;
        QString message;
        QLineEdit* focus;
    };
    // The height is checked before the offset, so "abc" is reported on EditMagassag even though
    // the offset is valid; 65536 is a valid number but above the limit.
    const Case cases[] = {
        {"abc", "7,5", StoreForm->NotValidFloat, StoreForm->EditMagassag},
        {"1", "12.6", StoreForm->NotValidFloat, StoreForm->EditUttol},  // a point is no decimal separator here
        {"1", "65536", StoreForm->GeometryTooLarge, StoreForm->EditUttol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        prompter.shown.clear();
        StoreForm->EditMagassag->setText(QString::fromLatin1(c.height));
        StoreForm->EditUttol->setText(QString::fromLatin1(c.offset));
        EXPECT_FALSE(StoreForm->EditMagassagExit());
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        // The refused edit gets the focus with its whole text selected.
        EXPECT_EQ(c.focus->selectedText(), c.focus->text());
        // Nothing is rewritten when a text is refused, and nothing goes out.
        EXPECT_EQ(StoreForm->EditMagassag->text(), QString::fromLatin1(c.height));
        // A refused text also blocks the write: nothing is sent.
        EXPECT_TRUE(sent([] { StoreForm->ButtonWriteClick(); }).isEmpty());
    }
    EXPECT_NE(StoreForm->GeometryTooLarge, StoreForm->NotValidFloat);
}

TEST_F(ConfigWindows, LeavingAGeometryEditChecksIt)
{
    // The window has to be active for a focus change to reach the exit check; showing it also
    // starts a read.
    StoreForm->show();
    StoreForm->activateWindow();
    QApplication::setActiveWindow(StoreForm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(StoreForm));
    EXPECT_EQ(AwaitedReply(), 't');  // showing the window reads
    StoreForm->EditUttol->setFocus(Qt::OtherFocusReason);
    StoreForm->EditUttol->setText(QStringLiteral("x1"));
    // Tabbing out of the invalid offset prompts once and puts the focus back on EditUttol.
    StoreForm->EditTavolsag->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(prompter.texts(), QStringList{StoreForm->NotValidFloat});
    EXPECT_EQ(QApplication::focusWidget(), StoreForm->EditUttol);
    StoreForm->hide();
}

TEST_F(ConfigWindows, ConnectSequenceStoringReadGoesThroughTheWindow)
{
    // The connect sequence's read clears a flag left set by the user's read, so its reply is not
    // handled as the user's.
    MainForm->Link().Exchange().StoreReadByUser = true;
    EXPECT_EQ(payloadOf(sent([] { MainForm->Connector().ReadStoringParameters(); })), QByteArray("T"));
    EXPECT_FALSE(MainForm->Link().Exchange().StoreReadByUser);
    // 10 00 gives the height 16 and the period 01 gives index 1.
    tick(QByteArray::fromHex("74 64 01 0A 0A 10 00 20 00 30 00"));
    EXPECT_EQ(StoreForm->EditMagassag->text(), QStringLiteral("16"));
    EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), 1);
}

// ---- Bluetooth and factory identifier

TEST_F(ConfigWindows, BluetoothChecksAskAndSend)
{
    // The empty name is reported first, even though the passwords also differ.
    BlueForm->EditBluePass->setText(QStringLiteral("a"));
    BlueForm->EditBlueConfirm->setText(QStringLiteral("b"));
    EXPECT_TRUE(sent([] { BlueForm->ButtonWriteClick(); }).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("The device name cannot be empty")});

    prompter.shown.clear();
    BlueForm->EditBlueName->setText(QStringLiteral("SIGN1"));
    EXPECT_TRUE(sent([] { BlueForm->ButtonWriteClick(); }).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{BlueForm->Noteq});

    prompter.shown.clear();
    BlueForm->EditBluePass->clear();
    BlueForm->EditBlueConfirm->clear();
    // An empty password warns with No as default; answering no sends nothing.
    prompter.answers = {false};
    EXPECT_TRUE(sent([] { BlueForm->ButtonWriteClick(); }).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{BlueForm->BlueWarning});
    EXPECT_EQ(prompter.defaultOf(BlueForm->BlueWarning), Prompter::Default::No) << "Yes replaces the sign's password";

    prompter.answers = {true};
    // Yes sends 'C' with "SIGN1" zero-padded to 16 bytes (5 + 11) and a 16-byte empty password.
    EXPECT_EQ(payloadOf(sent([] { BlueForm->ButtonWriteClick(); })), QByteArray("CSIGN1") + zeros(11) + zeros(16));
    EXPECT_EQ(AwaitedReply(), 'c');
    // The typed texts stay for the next time.
    EXPECT_EQ(BlueForm->EditBlueName->text(), QStringLiteral("SIGN1"));
    MessageForm->hide();
    tick("c");
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_EQ(BlueForm->EditBluePass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(BlueForm->EditBlueConfirm->echoMode(), QLineEdit::Password);
    // The name edit is capped at 16, the width of its field in the frame.
    EXPECT_EQ(BlueForm->EditBlueName->maxLength(), 16);
}

TEST_F(ConfigWindows, BluetoothPasswordColours)
{
    // Both password edits keep the plain window colour while the password is empty, and turn
    // matching or not matching only once both hold text.
    const QColor window = EditColour(BlueForm->EditBlueName);
    const auto colours = [] {
        return std::pair{EditColour(BlueForm->EditBluePass), EditColour(BlueForm->EditBlueConfirm)};
    };
    BlueForm->EditBluePass->setText(QStringLiteral("abc"));
    EXPECT_EQ(colours(), std::pair(window, window));
    BlueForm->EditBlueConfirm->setText(QStringLiteral("abd"));
    EXPECT_EQ(colours(), std::pair(TBlueForm::NotMatching, TBlueForm::NotMatching));
    BlueForm->EditBlueConfirm->setText(QStringLiteral("abc"));
    EXPECT_EQ(colours(), std::pair(TBlueForm::Matching, TBlueForm::Matching));
    BlueForm->EditBluePass->clear();
    // Clearing the password resets both colours, although the confirmation still holds text.
    EXPECT_EQ(colours(), std::pair(window, window));
}

TEST_F(ConfigWindows, FactoryIdentifierIsSentAndTheWindowCloses)
{
    GyariForm->show();
    GyariForm->EditGyari->clear();
    // An empty identifier goes out as 'G' and 16 zero bytes, and the window hides once it is sent.
    EXPECT_EQ(payloadOf(sent([] { GyariForm->ButtonLetoltClick(); })), QByteArray("G") + zeros(16));
    EXPECT_FALSE(GyariForm->isVisible());
    EXPECT_EQ(AwaitedReply(), 'g');
    EXPECT_EQ(ReplyInterval(), 1000);
    tick("g");
    EXPECT_FALSE(ReplyTimerRunning());
    // The 'g' reply stops the timer, sets the finish status and hides the menu item.
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_FALSE(MainForm->MenuGyari->isVisible());
}

// ---- modem

TEST_F(ConfigWindows, ModemReplyFillsTheWindow)
{
    // The modem read waits two seconds for 'w', twice the storing read's interval.
    EXPECT_EQ(payloadOf(sent([] { ModemForm->ButtonReadClick(); })), QByteArray("W"));
    EXPECT_EQ(AwaitedReply(), 'w');
    EXPECT_EQ(ReplyInterval(), 2000);

    // The reply is fed directly because the button was already pressed; state 0 unticks the modem
    // box and disables Write and every edit.
    EXPECT_TRUE(tick(modemReply(0, "")).isEmpty());
    EXPECT_FALSE(ModemForm->CheckBoxModem->isChecked());
    EXPECT_FALSE(ModemForm->ButtonWrite->isEnabled());
    for (QLineEdit* e : {ModemForm->EditAPNName, ModemForm->EditAPNUser, ModemForm->EditAPNPass, ModemForm->EditIP,
                         ModemForm->EditPort, ModemForm->EditPIN})
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    // With no text for state 0, the label falls back to "ModemStatus: " and the number.
    EXPECT_EQ(ModemForm->LabelStatus->text(), QStringLiteral("ModemStatus: 0"));
    EXPECT_EQ(ModemForm->LabelModemVData->text(), QStringLiteral("-"));

    // V1.06 gives ModemVersion 106; below 107 no block at 104 is read and the time-sync box stays
    // disabled.
    EXPECT_TRUE(readModem(modemReply(2, "V1.06")).isEmpty());  // below 1.07: no time-sync read
    EXPECT_TRUE(ModemForm->CheckBoxModem->isChecked());
    EXPECT_TRUE(ModemForm->ButtonWrite->isEnabled());
    EXPECT_TRUE(ModemForm->EditPIN->isEnabled());
    EXPECT_EQ(ModemForm->EditIP->text(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(ModemForm->EditPort->text(), QStringLiteral("5000"));
    EXPECT_EQ(ModemForm->EditPIN->text(), QStringLiteral("1234"));
    EXPECT_EQ(ModemForm->EditAPNName->text(), QStringLiteral("internet"));
    EXPECT_EQ(ModemForm->EditAPNUser->text(), QStringLiteral("user"));
    EXPECT_EQ(ModemForm->EditAPNPass->text(), QStringLiteral("secret"));
    EXPECT_EQ(ModemForm->LabelModemVData->text(), QStringLiteral("V1.06"));
    EXPECT_EQ(ModemForm->ModemVersion, 106);
    EXPECT_FALSE(ModemForm->CheckBoxModemTS->isEnabled());
    EXPECT_FALSE(ModemForm->CheckBoxModemTS->isChecked());

    // A modem without a version text: the previous sign's version no longer counts.
    EXPECT_TRUE(readModem(modemReply(1, "", "5000")).isEmpty());
    EXPECT_EQ(ModemForm->LabelModemVData->text(), QStringLiteral("< V1.6"));
    EXPECT_EQ(ModemForm->ModemVersion, 0);
    EXPECT_TRUE(ModemForm->EditIP->text().isEmpty());
    EXPECT_EQ(ModemForm->EditPort->text(), QStringLiteral("5000"));

    for (QLineEdit* secret : {ModemForm->EditPIN, ModemForm->EditAPNPass})
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ModemForm->EditAPNName->maxLength(), 30);
}

TEST_F(ConfigWindows, AModemReplyNobodyAskedForChangesNothing)
{
    // The read is answered once; a second 'w' finds no read waiting.
    readModem(modemReply(1, "V1.06"));
    // A second, unasked 'w' of a newer modem: no memory read, no field changes.
    EXPECT_TRUE(tick(modemReply(0, "V1.07", "1.2.3.4:9")).isEmpty());
    EXPECT_EQ(ModemForm->EditIP->text(), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(ModemForm->CheckBoxModem->isChecked());
    EXPECT_EQ(ModemForm->ModemVersion, 106);
    // No block read was started, although V1.07 would ask for one after an answered read.
    EXPECT_FALSE(MainForm->Link().Exchange().OnBlock);
}

TEST_F(ConfigWindows, ModemStatusTextsComeFromTheLanguageFile)
{
    QByteArray lang = folder.read(QStringLiteral("Lang.ini"));
    // Adds texts for states 2 and 3 under their keys; state 4 has none and falls back to the
    // number.
    lang.replace("[En]\r\n", "[En]\r\nModemStatus2=Registered\r\nModemStatusUnknown3=Odd state\r\n");
    folder.write(QStringLiteral("Lang.ini"), lang);
    const std::pair<int, QString> cases[] = {{2, QStringLiteral("Registered")},
                                             {3, QStringLiteral("Odd state")},
                                             {4, QStringLiteral("ModemStatus: 4")}};
    for (const auto& [state, text] : cases) {
        // Each read is answered, so every case refills the status label.
        readModem(modemReply(state, "V1.06"));
        EXPECT_EQ(ModemForm->LabelStatus->text(), text) << state;
    }
}

TEST_F(ConfigWindows, ModemPortIsChecked)
{
    readModem(modemReply(1, "V1.06"));
    // Each refused port shows ModemPortError, sends nothing and leaves the reboot timer off.
    for (const char* bad : {"0", "65536", "x", ""}) {
        prompter.shown.clear();
        ModemForm->EditPort->setText(QString::fromLatin1(bad));
        EXPECT_TRUE(sent([] { ModemForm->ButtonWriteClick(); }).isEmpty()) << bad;
        EXPECT_EQ(prompter.texts(), QStringList{ModemForm->ModemPortError});
        EXPECT_FALSE(ModemForm->ModemRebootTimer.Enabled());
    }
    // An accepted write starts the reboot timer and waits for its answer, so both are reset before
    // the next port.
    for (const char* good : {"1", "65535"}) {
        DisarmReply();
        ModemForm->ModemRebootTimer.setEnabled(false);
        ModemForm->EditPort->setText(QString::fromLatin1(good));
        const QByteArray p = payloadOf(sent([] { ModemForm->ButtonWriteClick(); }));
        EXPECT_EQ(p.mid(35, 50), QByteArray("10.0.0.1:") + good + zeros(50 - 9 - int(strlen(good)))) << good;
    }
}

TEST_F(ConfigWindows, AnAddressLeftAsReadGoesBackUncheckedAndATypedPortIsChecked)
{
    // A carriage return in the port: as read it is no port, and it is not the user's.
    const QByteArray address("10.0.0.1:50\r0");
    // Read from the sign, the port shows with a marker; left as it is, the address goes back byte
    // for byte without a port check.
    readModem(modemReply(1, "V1.06", address));
    ASSERT_EQ(ModemForm->EditPort->text(), QStringLiteral("50[0x0D]0"));
    prompter.shown.clear();
    const QByteArray p = payloadOf(sent([] { ModemForm->ButtonWriteClick(); }));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(p.mid(35, 50), address + zeros(50 - int(address.size())));

    // Only the IP typed: the address is built from both edits, and its port is checked.
    ModemForm->ModemRebootTimer.setEnabled(false);
    ModemForm->CheckBoxModemClick();
    ModemForm->EditIP->setText(QStringLiteral("10.0.0.2"));
    // Typing the IP makes the address come from both edits, and the shown port "50[0x0D]0" then
    // fails the port check.
    EXPECT_TRUE(sent([] { ModemForm->ButtonWriteClick(); }).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{ModemForm->ModemPortError});
}

TEST_F(ConfigWindows, ModemTimeSyncIsReadAndWrittenBack)
{
    // V1.07 triggers the read at 0x68 (104).
    EXPECT_EQ(payloadOf(readModem(modemReply(1, "V1.07"))), QByteArray::fromHex("5B 68 00"));
    EXPECT_FALSE(ModemForm->CheckBoxModemTS->isEnabled());
    // The block answers the read, enables the box, keeps it unchecked for B0 and clears OnBlock.
    EXPECT_TRUE(tick(clockBlock(0xB0)).isEmpty());
    EXPECT_TRUE(ModemForm->CheckBoxModemTS->isEnabled());
    EXPECT_FALSE(ModemForm->CheckBoxModemTS->isChecked());
    EXPECT_FALSE(MainForm->Link().Exchange().OnBlock);

    ModemForm->CheckBoxModemTS->setChecked(true);
    const QByteArray modem = payloadOf(sent([] { ModemForm->ButtonWriteClick(); }));
    EXPECT_EQ(modem.left(5), QByteArray("@1234"));
    // The modem write waits for '#', with the time-sync write pending and both buttons disabled
    // until then.
    EXPECT_EQ(AwaitedReply(), '#');
    EXPECT_TRUE(ModemForm->TimeSyncWritePending);
    EXPECT_FALSE(ModemForm->ButtonRead->isEnabled());
    EXPECT_FALSE(ModemForm->ButtonWrite->isEnabled());

    // '#': the 8 bytes of 104..111 as read, with byte 110 switched on.
    QByteArray expected = QByteArray::fromHex("28 68 00 08 50 51 52 53 54 55 B1 57");
    // '(' at 0x68 with length 8: 50..55, then byte 110 as B1, then 57.
    EXPECT_EQ(payloadOf(tick("#")), expected);
    // The pending flag is cleared by the first '#', which is why a second '#' below sends nothing.
    EXPECT_FALSE(ModemForm->TimeSyncWritePending);
    // A second '#' writes nothing more.
    EXPECT_TRUE(tick("#").isEmpty());
    tick(")");
    // The acknowledge names no write: taken once the line is quiet.
    ASSERT_TRUE(WaitForQuietLine());
    EXPECT_FALSE(MainForm->Link().Exchange().OnAck);
    MainForm->WriteLog(QStringLiteral("\r\n"));
    EXPECT_TRUE(log().contains(QStringLiteral("Modem time sync enabled")));
}

TEST_F(ConfigWindows, ModemTimeSyncWithoutItsBlockIsNeverWritten)
{
    // The read at 104 gets no answer: its timeout clears the slot.
    EXPECT_EQ(payloadOf(readModem(modemReply(1, "V1.07"))), QByteArray::fromHex("5B 68 00"));
    // Stands for the reply timeout of the read at 104; the box stays disabled and no time-sync
    // write is queued.
    MainForm->TimeOutTimer();
    EXPECT_FALSE(ModemForm->CheckBoxModemTS->isEnabled());
    sent([] { ModemForm->ButtonWriteClick(); });
    EXPECT_FALSE(ModemForm->TimeSyncWritePending);
    EXPECT_FALSE(ModemForm->CheckBoxModemTS->isEnabled());
    MessageForm->hide();
    // With nothing pending, '#' writes no memory and only shows the message.
    EXPECT_TRUE(tick("#").isEmpty());
    EXPECT_TRUE(MessageForm->isVisible());

    // A modem switched off is not asked either.
    ModemForm->ModemRebootTimer.setEnabled(false);
    ModemForm->ButtonRead->setEnabled(true);
    readModem(modemReply(1, "V1.07"));
    tick(clockBlock(0xB1));
    // B1 at byte 110 reads as checked.
    EXPECT_TRUE(ModemForm->CheckBoxModemTS->isChecked());
    // With the modem box unticked, the write queues no time-sync write and unchecks the box.
    ModemForm->CheckBoxModem->setChecked(false);
    sent([] { ModemForm->ButtonWriteClick(); });
    EXPECT_FALSE(ModemForm->TimeSyncWritePending);
    EXPECT_FALSE(ModemForm->CheckBoxModemTS->isChecked());
}

TEST_F(ConfigWindows, ModemRebootCountdown)
{
    readModem(modemReply(1, "V1.06"));
    sent([] { ModemForm->ButtonWriteClick(); });
    ASSERT_TRUE(ModemForm->ModemRebootTimer.Enabled());
    // The countdown ticks once a second.
    EXPECT_EQ(ModemForm->ModemRebootTimer.Interval(), 1000);
    // The write's acknowledge came.
    DisarmReply();
    // Reading does nothing while the modem restarts.
    EXPECT_TRUE(sent([] { ModemForm->ButtonReadClick(); }).isEmpty());
    ModemForm->show();
    // Sixty ticks count the caption down from 60 to 1 without sending anything; the 61st sends
    // 'W'.
    for (int second = 60; second >= 1; --second) {
        EXPECT_TRUE(sent([] { ModemForm->ModemRebootCountdown(); }).isEmpty());
        ASSERT_EQ(ModemForm->ButtonRead->text(), ModemForm->ModemButtonRead + QStringLiteral(" - %1").arg(second));
    }
    // Then the captions return and the settings are read again.
    EXPECT_EQ(payloadOf(sent([] { ModemForm->ModemRebootCountdown(); })).left(1), QByteArray("W"));
    EXPECT_EQ(ModemForm->ButtonRead->text(), ModemForm->ModemButtonRead);
    EXPECT_TRUE(ModemForm->ButtonRead->isEnabled());
    EXPECT_FALSE(ModemForm->ModemRebootTimer.Enabled());
    // Showing the window unticked the modem box; the reply decides about Write.
    EXPECT_FALSE(ModemForm->ButtonWrite->isEnabled());
    // A reply with state 1 enables Write again, and the counter is back at 60 for the next
    // restart.
    tick(modemReply(1, "V1.06"));
    EXPECT_TRUE(ModemForm->ButtonWrite->isEnabled());
    EXPECT_EQ(ModemForm->RebootCountdown, 60);
    ModemForm->hide();
}

TEST_F(ConfigWindows, EveryFieldIsNamedForAScreenReader)
{
    for (QWidget* window : std::initializer_list<QWidget*>{StoreForm, BlueForm, GyariForm, ModemForm}) {
        for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
            // Only the three store edits may go unnamed, and only while they are hidden.
            if (e->isHidden() && !e->isVisibleTo(window) && (e == StoreForm->EditCosdelta || e == StoreForm->EditAlsoHatar ||
                                                           e == StoreForm->EditLepcso))
                continue;
            // An edit counts as named by its accessible name or by a label that has it as buddy.
            bool named = !e->accessibleName().isEmpty();
            for (QLabel* l : window->findChildren<QLabel*>())
                named = named || l->buddy() == e;
            EXPECT_TRUE(named) << e->objectName().toStdString();
        }
    }
}

TEST_F(ConfigWindows, DialogsOpenCentredOnTheMainWindow)
{
    // For a frame at (100,80) of 900×700, a 300×200 dialog belongs at (100+450−150, 80+350−100) =
    // (400,330); frame geometry is used on both sides, so decorations count.
    MainForm->setGeometry(100, 80, 900, 700);
    MainForm->show();
    const QRect main = MainForm->frameGeometry();
    for (TForm* dialog : std::initializer_list<TForm*>{CommonForm, StoreForm, ModemForm, BlueForm, GyariForm, TimeForm}) {
        dialog->show();
        const QSize own = dialog->frameGeometry().size();
        EXPECT_EQ(dialog->pos(), QPoint(main.left() + main.width() / 2 - own.width() / 2,
                                        main.top() + main.height() / 2 - own.height() / 2))
            << dialog->metaObject()->className();
        dialog->hide();
    }
}

} // namespace
