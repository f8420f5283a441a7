// The storing, Bluetooth, factory-identifier and modem windows end to end
// against the sign emulator, opened from the menu as the user opens them;
// and no secret typed into them ever reaches the log.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "config/BlueForm.h"
#include "config/GyariForm.h"
#include "config/ModemForm.h"
#include "config/RadioGroup.h"
#include "config/StoreForm.h"
#include "link/SignState.h"
#include "support/ArmReply.h"
#include "support/EmulatorLink.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Clock settings 104..111 with the time sync (110) off.
const char* const Scenario = "memory.0x68 = 01 02 03 04 05 06 B0 B1\n"
                             "modem.version = 56 31 2E 30 37\n"
                             "storing.block = 64 01 0A 0A 2C 01 64 00 32 00\n";

const QString BluetoothSecret = QStringLiteral("Blu3-Secret");
const QString PinSecret = QStringLiteral("9731");
const QString ApnSecret = QStringLiteral("Apn#S3cr");

// Each test gets its own emulator started with Scenario and a main window linked to it; the helper
// methods each drive one window through its menu, and a test may chain several of them over the
// same emulator state.
class ConfigEndToEnd : public MainWindowFixture
{
protected:
    // The emulator member is already built from Scenario when this runs, so its readiness can be
    // checked before the main window is linked to it; a failed ASSERT ends the setup there.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(emulator.isReady()) << emulator.errorString().toStdString();
        LinkMainWindowTo(emulator);
    }
    void TearDown() override
    {
        // A modem write leaves the reboot timer enabled (modemReadAndWrite checks this), so it is
        // switched off before the base teardown.
        ModemForm->ModemRebootTimer.setEnabled(false);
        MainWindowFixture::TearDown();
    }

    static bool waitIdle()
    {
        // Idle means the reply timer has stopped and the exchange waits for neither a block nor an
        // acknowledge; false after 8 seconds, which is why every caller wraps it in ASSERT_TRUE.
        return QTest::qWaitFor([] { return !ReplyTimerRunning() && !MainForm->Link().Exchange().OnBlock && !MainForm->Link().Exchange().OnAck; }, 8000);
    }

    // Opens the window from its menu handler and runs `inside` while it stands
    // modally; the window closes afterwards whatever happens, so nothing blocks.
    static void whileShown(TForm* window, void (TMainForm::*menu)(), const std::function<void()>& inside)
    {
        // The zero-delay timer fires only once the event loop spins, which happens inside the
        // modal menu handler; if the window never opens modally, the handler returns first and
        // `ran` stays false.
        bool ran = false;
        QTimer::singleShot(0, window, [&] {
            ran = true;
            EXPECT_EQ(QApplication::activeModalWidget(), window);
            // An ASSERT failing inside `inside` leaves only that lambda, so the close below still
            // runs and the modal loop ends.
            inside();
            window->close();
        });
        // The last resort: a modal window that stays open fails the test instead of hanging it.
        QTimer::singleShot(30000, window, [window] { window->close(); });
        (MainForm->*menu)();
        EXPECT_TRUE(ran);
    }

    // Drops the first two and last two bytes of each frame the sign received with this code; the
    // remaining payload still starts with the code character, which is why the modem checks below
    // read the PIN from offset 1.
    QList<QByteArray> received(const char* code) const
    {
        QList<QByteArray> payloads;
        for (const auto& f : emulator.frames(EmulatorProcess::Direction::ToSign))
            if (f.code == QLatin1String(code))
                payloads.append(f.bytes.mid(2, f.bytes.size() - 4));
        return payloads;
    }

    // Returns what follows "key = " on the matching line of the emulator's saved state, or an
    // empty string when no line matches, so a comparison then fails instead of crashing.
    QString stateLine(const QString& key)
    {
        for (const QString& line : emulator.saveState().split(QLatin1Char('\n')))
            if (line.startsWith(key + QStringLiteral(" = ")))
                return line.mid(key.size() + 3);
        return {};
    }

    // Opening the window reads the block from Scenario: the little-endian pair 2C 01 shows as 300,
    // 64 as 100, 32 as 50, and the period byte 01 as index 1.
    void storingReadAndWrite()
    {
        whileShown(StoreForm, &TMainForm::MenuStoringClick, [&] {
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(StoreForm->EditMagassag->text(), QStringLiteral("300"));
            EXPECT_EQ(StoreForm->EditUttol->text(), QStringLiteral("100"));
            EXPECT_EQ(StoreForm->EditTavolsag->text(), QStringLiteral("50"));
            EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), 1);
            // With collector "H" the period at index 1 stays available, so the write keeps the 01
            // read from the sign.
            MainForm->Sign().DataCollectorCode = QStringLiteral("H");
            // 450.4 is written as 450, which is 0x01C2, so bytes 4..5 of the stored block turn
            // from 2C 01 into C2 01 and nothing else changes.
            StoreForm->EditMagassag->setText(QStringLiteral("450.4"));
            StoreForm->ButtonWrite->click();
            ASSERT_TRUE(waitIdle());
        });
        // Only the read made when the window opened; the write goes out under another code and
        // reads nothing back.
        EXPECT_EQ(received("T").size(), 1);
        EXPECT_EQ(stateLine(QStringLiteral("storing.block")), QStringLiteral("64 01 0A 0A C2 01 64 00 32 00"));
        EXPECT_EQ(StoreForm->EditMagassag->text(), QStringLiteral("450"));
    }

    void bluetoothWrite()
    {
        // Queues a yes for any confirmation the write puts to the user.
        prompter.answers = {true};
        whileShown(BlueForm, &TMainForm::MenuBluetoothClick, [&] {
            BlueForm->EditBlueName->setText(QStringLiteral("TABLA-7"));
            BlueForm->EditBluePass->setText(BluetoothSecret);
            BlueForm->EditBlueConfirm->setText(BluetoothSecret);
            BlueForm->ButtonWrite->click();
            ASSERT_TRUE(waitIdle());
        });
        // The emulator keeps the name and the password each zero-padded to 16 bytes, reported as
        // spaced upper-case hex.
        EXPECT_EQ(stateLine(QStringLiteral("bluetooth.block")),
                  QString::fromLatin1((QByteArray("TABLA-7").leftJustified(16, '\0') +
                                       BluetoothSecret.toLatin1().leftJustified(16, '\0'))
                                          .toHex(' ')
                                          .toUpper()));
    }

    void factoryIdWrite()
    {
        // The download button closes the window itself, so the check for idle waits until
        // whileShown has returned.
        whileShown(GyariForm, &TMainForm::MenuGyariClick, [&] {
            GyariForm->EditGyari->setText(QStringLiteral("GY-2026-0042"));
            GyariForm->ButtonLetolt->click();
            EXPECT_FALSE(GyariForm->isVisible());
        });
        ASSERT_TRUE(waitIdle());
        // The emulator reports the identifier in quotes.
        EXPECT_EQ(stateLine(QStringLiteral("ident.factory-id")), QStringLiteral("\"GY-2026-0042\""));
    }

    void modemReadAndWrite()
    {
        // For a modem reporting V1.07, opening the window reads 'W' and then the memory block at
        // 104; the time-sync box becomes enabled only once that block is in. Scenario holds B0 at
        // byte 110, so the box starts unchecked.
        whileShown(ModemForm, &TMainForm::MenuModemClick, [&] {
            // 'W', then the time-sync block at 104 for a modem from 1.07.
            ASSERT_TRUE(QTest::qWaitFor([] { return ModemForm->CheckBoxModemTS->isEnabled(); }, 8000));
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(ModemForm->EditAPNName->text(), QStringLiteral("internet"));
            EXPECT_EQ(ModemForm->EditIP->text(), QStringLiteral("10.0.0.1"));
            EXPECT_EQ(ModemForm->EditPort->text(), QStringLiteral("5000"));
            EXPECT_EQ(ModemForm->LabelModemVData->text(), QStringLiteral("V1.07"));
            EXPECT_FALSE(ModemForm->CheckBoxModemTS->isChecked());
            ModemForm->EditPIN->setText(PinSecret);
            ModemForm->EditAPNPass->setText(ApnSecret);
            ModemForm->EditAPNUser->setText(QStringLiteral("apnuser"));
            ModemForm->CheckBoxModemTS->setChecked(true);
            ModemForm->ButtonWrite->click();
            // The '(' memory write goes out only after the '@' write is answered, so it is awaited
            // by itself before the line is checked for idle.
            ASSERT_TRUE(QTest::qWaitFor([this] { return received("(").size() == 1; }, 8000));
            ASSERT_TRUE(waitIdle());
            // A successful write leaves the reboot timer running; TearDown switches it off.
            EXPECT_TRUE(ModemForm->ModemRebootTimer.Enabled());
        });
        EXPECT_EQ(received("W").size(), 1);
        EXPECT_EQ(received("[").size(), 1);
        ASSERT_EQ(received("@").size(), 1);
        // Payload layout behind the leading '@': PIN at 1..4, APN name at 5..34, address at
        // 35..84, user at 85..94, password at 95..104.
        const QByteArray modem = received("@").first();
        EXPECT_EQ(modem.mid(1, 4), PinSecret.toLatin1());
        EXPECT_EQ(modem.mid(35, 50), QByteArray("10.0.0.1:5000").leftJustified(50, '\0'));
        EXPECT_EQ(modem.mid(95, 10), ApnSecret.toLatin1().leftJustified(10, '\0'));
        // Only byte 110 changed in the clock settings.
        EXPECT_TRUE(stateLine(QStringLiteral("memory.0x060")).endsWith(QStringLiteral("01 02 03 04 05 06 B1 B1")));
        // A line end is written through WriteLog before the log is searched for the time-sync
        // notice.
        MainForm->WriteLog(QStringLiteral("\r\n"));
        EXPECT_TRUE(log().contains(QStringLiteral("Modem time sync enabled")));
    }

    // Built at fixture construction, before SetUp checks that it is ready.
    EmulatorProcess emulator{QString::fromLatin1(Scenario)};
};

TEST_F(ConfigEndToEnd, StoringParameters)
{
    storingReadAndWrite();
}

// The cases run in order on one emulator: "S" writes period 00 back to the sign, so "H" then reads
// index 0 where "S" read the 01 of Scenario.
TEST_F(ConfigEndToEnd, StoringPeriodsFollowTheCollector)
{
    const struct
    {
        const char* collector;
        bool longerPeriods;
        const char* stored;  // cosine, period, lowest class, step after choosing 60 minutes
    } cases[] = {
        // The sign holds 30 minutes at first: greyed, it is shown but not sent.
        {"S", false, "64 00 0A 0A"},
        {"H", true, "64 02 0A 0A"},
    };
    // The expected blocks assume DefAlsoHatar at 10, which gives the 0A kept in both cases.
    MainForm->Texts().DefAlsoHatar = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collector);
        MainForm->Sign().DataCollectorCode = QString::fromLatin1(c.collector);
        whileShown(StoreForm, &TMainForm::MenuStoringClick, [&] {
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(StoreForm->RadioPeriod->Button(1)->isEnabled(), c.longerPeriods);
            EXPECT_EQ(StoreForm->RadioPeriod->Button(2)->isEnabled(), c.longerPeriods);
            EXPECT_EQ(StoreForm->RadioPeriod->Button(2)->toolTip().isEmpty(), c.longerPeriods);
            EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex(), c.longerPeriods ? 0 : 1);
            // A greyed item cannot be chosen.
            StoreForm->RadioPeriod->Button(2)->click();
            // For "H" the click chooses 60 minutes and the write stores 02; for "S" the click is
            // ignored, index 1 stays shown, and the write sends 00.
            EXPECT_EQ(StoreForm->RadioPeriod->ItemIndex() == 2, c.longerPeriods);
            StoreForm->ButtonWrite->click();
            ASSERT_TRUE(waitIdle());
        });
        // Only the first four bytes are compared, leaving the geometry bytes of the block
        // unchecked.
        EXPECT_TRUE(stateLine(QStringLiteral("storing.block")).startsWith(QLatin1String(c.stored)))
            << stateLine(QStringLiteral("storing.block")).toStdString();
    }
}

// Both writes run against one emulator, one after the other.
TEST_F(ConfigEndToEnd, BluetoothAndFactoryIdentifier)
{
    bluetoothWrite();
    factoryIdWrite();
}

TEST_F(ConfigEndToEnd, ModemWithNetworkTimeSync)
{
    modemReadAndWrite();
}

// Control characters read from the sign show as "[0x..]" markers in the edits; a field still shown
// exactly as read goes back as its original bytes, while a typed text holding a marker is refused.
TEST_F(ConfigEndToEnd, ModemFieldsGoBackAsTheyWereReadAndNoCodeGoesOutAsText)
{
    // PIN "12\r4", APN "inter\rnet", server "10.0.0.1\a:5000", user "us\x1B", password "p\x7Fw" and a byte behind its zero.
    const QByteArray read = QByteArray("12\r4") + QByteArray("inter\rnet").leftJustified(30, '\0') +
                            QByteArray("10.0.0.1\a:5000").leftJustified(50, '\0') +
                            QByteArray("us\x1B").leftJustified(10, '\0') +
                            QByteArray("p\x7Fw\0Z", 5).leftJustified(10, '\0');
    // Puts the crafted settings into the emulator before the window opens and reads them.
    ASSERT_TRUE(emulator.sendControl(QStringLiteral("set modem.settings = ") + QString::fromLatin1(read.toHex(' '))));
    whileShown(ModemForm, &TMainForm::MenuModemClick, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return ModemForm->CheckBoxModemTS->isEnabled(); }, 8000));
        EXPECT_EQ(ModemForm->EditPIN->text(), QStringLiteral("12[0x0D]4"));
        EXPECT_EQ(ModemForm->EditAPNName->text(), QStringLiteral("inter[0x0D]net"));
        // The BEL inside the address stays with the IP part, and the text after the colon becomes
        // the port.
        EXPECT_EQ(ModemForm->EditIP->text(), QStringLiteral("10.0.0.1[0x07]"));
        EXPECT_EQ(ModemForm->EditPort->text(), QStringLiteral("5000"));

        // Typed over with the code still in it: refused, naming the field, nothing sent.
        ModemForm->EditIP->setText(QStringLiteral("10.0.0.2[0x07]"));
        prompter.shown.clear();
        ModemForm->ButtonWrite->click();
        // The refusal names the IP field; the reboot timer stays off because nothing went out.
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().FieldHoldsSignCode.arg(QStringLiteral("IP address"))});
        EXPECT_FALSE(ModemForm->ModemRebootTimer.Enabled());

        // As shown again, and the user typed: every other field goes back byte for byte.
        ModemForm->EditIP->setText(QStringLiteral("10.0.0.1[0x07]"));
        ModemForm->EditAPNUser->setText(QStringLiteral("apnuser"));
        ModemForm->ButtonWrite->click();
        ASSERT_TRUE(waitIdle());
    });
    ASSERT_EQ(received("@").size(), 1);
    QByteArray expected = read;
    // In the read layout without '@', the user field starts at 4 + 30 + 50 = 84 and is 10 bytes
    // long.
    expected.replace(84, 10, QByteArray("apnuser").leftJustified(10, '\0'));
    // The password field starts at 94: p at 94, 0x7F at 95, w at 96, zero at 97, and the Z at 98
    // is what gets dropped.
    expected[98] = '\0';  // the password as its text, zero filled: not what lay behind its zero
    // mid(1) drops the '@' so the payload lines up with the bytes read.
    EXPECT_EQ(received("@").first().mid(1), expected);
    EXPECT_EQ(stateLine(QStringLiteral("modem.settings")), QString::fromLatin1(expected.toHex(' ').toUpper()));
}

// Runs all four flows in one session, so every secret has been typed and sent before the log is
// read.
TEST_F(ConfigEndToEnd, NoSecretReachesTheLog)
{
    storingReadAndWrite();
    bluetoothWrite();
    factoryIdWrite();
    modemReadAndWrite();
    // The modem's reply carried its settings back as well.
    whileShown(ModemForm, &TMainForm::MenuModemClick, [] {});
    // The log file is named from the fixture clock; an empty file would let the search below pass
    // without checking anything.
    const QByteArray logBytes = folder.read(LogWriter::fileName(clock.now()));
    ASSERT_FALSE(logBytes.isEmpty());
    for (const QString& secret : {BluetoothSecret, PinSecret, ApnSecret})
        EXPECT_FALSE(logBytes.contains(secret.toLatin1())) << secret.toStdString();
}

} // namespace
