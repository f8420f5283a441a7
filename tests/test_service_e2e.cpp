// The service functions end to end against the sign emulator: the controller
// firmware update start, the software reset with its restart wait, the firmware
// configuration block, the flash timing and the memory dump.
#include "app/MainFormTexts.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/Identification.h"
#include "link/SerialPort.h"
#include "link/SignState.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/FlashForm.h"
#include "service/FwServiceForm.h"
#include "service/MemoryReadForm.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/ControllerBytes.h"
#include "support/EmulatorProcess.h"
#include "support/FullDisk.h"
#include "support/MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in strings such as
// "282002 03 B2B5B1" only group the bytes for the reader.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A memory of 1024 bytes that no simple off-by-one maps onto itself.
QByteArray patternMemory()
{
    // Zero-filled first, then every byte is overwritten by the loop below.
    QByteArray memory(1024, '\0');
    // The i / 256 term shifts each 256-byte page by one, so rows repeat nowhere: i = 1 gives 7, i
    // = 256 gives (1792 + 1) & 0xFF = 1, i = 300 gives 2101 & 0xFF = 53.
    for (int i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return memory;
}

// Turns a memory image into emulator scenario lines, one "memory.0x... = ..." line per 16-byte
// row, in the form emulatorMemory parses back.
QString scenarioOf(const QByteArray& memory)
{
    QString text;
    // For 1024 bytes this yields 64 lines at 0x000 to 0x3f0; the address is padded to three hex
    // digits and toHex(' ') separates the bytes with spaces, matching the regular expression in
    // emulatorMemory.
    for (int a = 0; a < memory.size(); a += 16)
        text += QStringLiteral("memory.0x%1 = %2\n")
                    .arg(a, 3, 16, QLatin1Char('0'))
                    .arg(QString::fromLatin1(memory.mid(a, 16).toHex(' ')));
    return text;
}

// Each test gets its own temporary directory and, once startEmulator is called, one emulator
// process linked to the main form's serial port; helpers read back what the emulator received and
// what it holds.
class ServiceEndToEnd : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        setSerialPortOpener(nullptr);
        // Every file the tests write or read, including the emulator's firmware image, lives in
        // this directory, so nothing can run without it.
        ASSERT_TRUE(files.isValid());
        // 30 ticks of 30 ms: the emulator (--restart-ms 100) is back well before the N.
        MainForm->Firmware().RestartTickMs = 30;
        // As after a connection to a 5.137 sign with its radar type in the block.
        MainForm->Sign().SignVersionMajor = 5;
        MainForm->Sign().SignVersionMinor = 137;
        MainForm->Sign().SignVersionNumber = 5137;
    }

    // Must be called before any command is sent: it opens the port the main form uses and starts
    // polling it, and the emulator's firmware output always goes to image-out.bin in the temporary
    // directory.
    void startEmulator(const QString& scenario, QStringList args = {})
    {
        args << QStringLiteral("--firmware-out") << files.filePath(QStringLiteral("image-out.bin"));
        emulator = std::make_unique<EmulatorProcess>(scenario, args);
        // The streamed error string explains why the process did not come up.
        ASSERT_TRUE(emulator->isReady()) << emulator->errorString().toStdString();
        // The emulator's link path gets the line settings appended in the form the port opener
        // takes.
        MainForm->Connection().PortHandle = OpenSerialPort(emulator->linkPath() + QStringLiteral(":115200,8,N,1"));
        ASSERT_TRUE(MainForm->Connection().PortHandle);
        // Received bytes are polled every 5 ms, which keeps the waits in the tests short.
        MainForm->RxTimer.setInterval(5);
        MainForm->RxTimer.setEnabled(true);
    }

    // Command codes the emulator got, in the order it got them; tests compare whole sequences, so
    // an extra or reordered frame fails them.
    QStringList received() const
    {
        QStringList codes;
        for (const auto& frame : emulator->frames(EmulatorProcess::Direction::ToSign))
            codes.append(frame.code);
        return codes;
    }
    // Only the frames with the given code, each passed through payloadOf, in arrival order;
    // value(0) on an empty list gives an empty array.
    QList<QByteArray> payloads(const QString& code) const
    {
        QList<QByteArray> out;
        for (const auto& frame : emulator->frames(EmulatorProcess::Direction::ToSign))
            if (frame.code == code)
                out.append(payloadOf(frame.bytes));
        return out;
    }

    // Bounded wait until the sign got `count` commands and nothing is awaited.
    bool waitForQuiet(int count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                // All three must hold at once: enough frames sent, no reply being awaited, and no
                // half-received reply left in the buffer; on timeout the result is false, which
                // the tests assert on.
                return emulator->frames(EmulatorProcess::Direction::ToSign).size() >= count &&
                       !ReplyTimerRunning() && MainForm->Connection().RxLength == 0;
            },
            timeoutMs);
    }

    // The emulator's sign memory, from its saved state.
    QByteArray emulatorMemory()
    {
        const QString state = emulator->saveState();
        // Rows absent from the saved state stay zero, so the result is always 1024 bytes.
        QByteArray memory(1024, '\0');
        // Static so the pattern is compiled once; the multiline option lets ^ and $ match at each
        // line of the saved state.
        static const QRegularExpression line(QStringLiteral("^memory\\.0x([0-9a-fA-F]+) = ([0-9A-Fa-f ]+)$"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(state); it.hasNext();) {
            const auto m = it.next();
            const QByteArray bytes = QByteArray::fromHex(m.captured(2).toLatin1());
            // Each row is written at the address parsed from its line, for example the line for
            // 0x200 lands its bytes at offset 512.
            memory.replace(m.captured(1).toInt(nullptr, 16), bytes.size(), bytes);
        }
        return memory;
    }

    // Creates or overwrites the file in the temporary directory; a failed open is recorded as a
    // test failure but the path is still returned.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QTemporaryDir files;
    // Resetting this pointer ends the emulator process, which the flash loop test uses between
    // rounds.
    std::unique_ptr<EmulatorProcess> emulator;
};

// ---- firmware update start and restart wait

TEST_F(ServiceEndToEnd, TheUpdateStartsOnlyWithALowerCaseBinFileBelow64KiB)
{
    startEmulator({});
    // Files the update must refuse; a null message means the refusal shows no prompt at all.
    const struct
    {
        const char* name;
        int size; // -1: no such file
        const char* message;
    } refused[] = {
        {"FW.BIN", 100, nullptr},
        {"fw.hex", 100, nullptr},
        {"missing.bin", -1, "Error opening file"},
        {"big.bin", 65536, "The file is missing"},
        {"empty.bin", 0, "The file is missing"},
    };
    // Each case clears the prompts and queues one file name for the file dialog before the menu
    // click.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        prompter.shown.clear();
        // A size of -1 only builds the path, so the named file never exists on disk.
        const QString path = c.size < 0 ? files.filePath(QString::fromLatin1(c.name))
                                        : writeFile(QString::fromLatin1(c.name), QByteArray(c.size, 'x'));
        prompter.fileNames.push_back(path);
        MainForm->MenuFirmUpdateClick();
        EXPECT_EQ(prompter.texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        EXPECT_FALSE(MainForm->Firmware().FirmwareUpdateRequested);
    }
    // Gives the emulator time to log any frame; none may arrive after a refused file.
    QTest::qWait(100);
    EXPECT_TRUE(received().isEmpty());

    // 65,535 bytes is the largest file taken (the sign stays silent to this 'B').
    ASSERT_TRUE(emulator->sendControl(QStringLiteral("fault silent-once cmd=B")));
    // A 300 ms reply interval makes the silent 'B' time out quickly.
    SetReplyInterval(300);
    prompter.shown.clear();
    prompter.fileNames.push_back(writeFile(QStringLiteral("max.bin"), QByteArray(65535, '\x5A')));
    MainForm->MenuFirmUpdateClick();
    EXPECT_TRUE(MainForm->Firmware().FirmwareUpdateRequested);
    // The file's full size is kept, one byte below 64 KiB.
    EXPECT_EQ(MainForm->Firmware().FirmwareSize, 65535u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.shown.empty(); }, 5000));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});
    EXPECT_FALSE(MainForm->Firmware().FirmwareUpdateRequested) << "the timeout ends the request";

    // A name such as fw.bin.old is taken too, and the upload follows the 'b'.
    prompter.shown.clear();
    // Bytes i * 13 make the uploaded image distinct from the 0xFF padding after it.
    QByteArray file(100, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 13);
    prompter.fileNames.push_back(writeFile(QStringLiteral("fw.bin.old"), file));
    MainForm->MenuFirmUpdateClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.shown.empty() && !MainForm->Firmware().FirmwareUploadActive; }, 20000));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().FirmFinish});
    // Two 'B' frames: the one that timed out and the one this start sent.
    EXPECT_EQ(received(), (QStringList{"B", "B"}));
    QFile image(files.filePath(QStringLiteral("image-out.bin")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    // The emulator's image here is 128 bytes: the 100 file bytes followed by 28 bytes of 0xFF.
    EXPECT_EQ(image.readAll(), file + QByteArray(28, '\xFF'));
    // One log line per accepted start, the timed-out one included.
    EXPECT_EQ(log().count(QStringLiteral("Starting controller firmware update.\r\n")), 2);
}

TEST_F(ServiceEndToEnd, ASoftwareResetWaitsThirtyStepsAndIdentifiesTheSignAgain)
{
    // The emulator answers again 100 ms after the reset, long before the 30-tick countdown ends.
    startEmulator({}, {QStringLiteral("--restart-ms"), QStringLiteral("100")});
    // Label texts seen while the countdown is still running, one per timer beat.
    QStringList shown;
    // The beats of the count; after it the timer beats on until the identification is answered.
    QObject::connect(&MainForm->FwUpdateTimer, &VclTimer::fired, MainForm, [&] {
        if (MainForm->Firmware().RestartCountdown > 0)
            shown.append(ProgressForm->LabelSearchDevice->text());
    });
    MainForm->ControllerUpdate().SoftwareReset();
    // The wait begins only once the reset is acknowledged and the timer is started.
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->FwUpdateTimer.Enabled(); }, 5000));
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_TRUE(ProgressForm->LabelSearchDevice->isVisible());
    // During the restart wait only the label is shown, not the progress bar.
    EXPECT_FALSE(ProgressForm->ProgressBar->isVisible());
    EXPECT_EQ(ProgressForm->LabelSearchDevice->text(), QStringLiteral("Please wait for the sign to restart: 30 sec"));
    EXPECT_TRUE(MainForm->StatusText().isEmpty());

    // The identification 'N' is sent only after the countdown has run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().contains(QStringLiteral("N")); }, 10000));
    ASSERT_TRUE(waitForQuiet(3));
    // The reset 'B', then the identification 'N', then 'A'.
    EXPECT_EQ(received().mid(0, 3), (QStringList{"B", "N", "A"}));
    // With RestartTickMs at 30 the 30 counted beats take about 900 ms.
    EXPECT_EQ(shown.size(), 30);
    // Each tick shows the second it starts from.
    EXPECT_EQ(shown.value(0), QStringLiteral("Please wait for the sign to restart: 30 sec"));
    EXPECT_EQ(shown.value(29), QStringLiteral("Please wait for the sign to restart: 1 sec"));
    // Once the identification is answered the timer stops and AwaitRestart is cleared.
    EXPECT_TRUE(QTest::qWaitFor([] { return !MainForm->FwUpdateTimer.Enabled(); }, 2000));
    EXPECT_FALSE(MainForm->Firmware().AwaitRestart);
    // The sign's version is unchanged after it identifies itself again.
    EXPECT_EQ(MainForm->Sign().SignVersionNumber, 5137);
    EXPECT_FALSE(emulator->logLines(QStringLiteral("BOOT")).isEmpty());
    EXPECT_TRUE(emulator->waitForLog(QRegularExpression(QStringLiteral("^BOOT leave no-header")), 1000));
    EXPECT_TRUE(log().contains(QStringLiteral("Software reset.\r\n")));
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ServiceEndToEnd, ARestartAcknowledgeNobodyAskedForStartsNoWait)
{
    startEmulator({}, {QStringLiteral("--restart-ms"), QStringLiteral("100")});
    // The 'B' goes straight through the link, not through SoftwareReset, so no restart wait was
    // requested when its 'b' comes back.
    ASSERT_TRUE(MainForm->Link().SendRequest("B", 'b'));
    ASSERT_TRUE(waitForQuiet(1));
    // Extra time in case a timer would start late after the reply.
    QTest::qWait(50);
    EXPECT_FALSE(MainForm->FwUpdateTimer.Enabled());
    EXPECT_EQ(MainForm->Firmware().RestartCountdown, 0);
}

// ---- firmware configuration block

class FwServiceEndToEnd : public ServiceEndToEnd
{
protected:
    // Radar type 'P': the collector and the radar come from the block.
    void open(const QString& extra = {})
    {
        // The extra scenario text is appended after the radar type, so a test can add memory rows
        // or parameters.
        startEmulator(QStringLiteral("ident.radar-type = 'P'\n") + extra, {QStringLiteral("--restart-ms"), "100"});
        FwServiceForm->show();
        // Opening the dialog sends three commands, which must be answered before any test step.
        ASSERT_TRUE(waitForQuiet(3));
        ASSERT_EQ(received(), (QStringList{"N", "[", "A"}));
    }
    QComboBox* combo(int row) const { return FwServiceForm->Combo[static_cast<size_t>(row)]; }
    QLineEdit* edit(int row) const { return FwServiceForm->Edit[static_cast<size_t>(row)]; }
    // The form marks fields with a "Silver" widget property; the tests read it as a flag.
    bool silver(const QWidget* w) const { return w->property("Silver").toBool(); }
    void choose(int row, const QString& code)
    {
        // findText gives -1 for a code not in the list, which clears the selection.
        combo(row)->setCurrentIndex(combo(row)->findText(code));
        // The change handler is called directly after the index is set, as the form would on a
        // user change.
        FwServiceForm->FWCComboChange(combo(row));
    }
};

TEST_F(FwServiceEndToEnd, OpeningReadsTheIdentificationTheBlockAndTheParameters)
{
    // The six bytes of the block at 0x200, one per combo row.
    open(QStringLiteral("memory.0x200 = 53 68 4B 55 5A 4C\n"));
    EXPECT_EQ(MainForm->Sign().ParameterisedMask, P_RT | P_DC);
    // Expected text per row; row 4 holds 'Z', which no list has, so it shows "Other".
    const char* shown[] = {"S", "h", "K", "U", "Other", "L"};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(combo(r)->currentText(), QString::fromLatin1(shown[r]));
        // Only rows 2 to 5 are marked silver.
        EXPECT_EQ(silver(combo(r)), r >= 2);
    }
    // A code not in the list: "Other" with the letter in the edit.
    EXPECT_EQ(edit(4)->text(), QStringLiteral("Z"));
    EXPECT_TRUE(edit(4)->isEnabled());
    EXPECT_TRUE(silver(edit(4)));
    EXPECT_FALSE(FwServiceForm->FWCWarningLabel->isHidden());
    // The hints agree with the identification: 'U' is North America.
    EXPECT_EQ(combo(3)->toolTip(), QStringLiteral("US"));
    EXPECT_EQ(MainForm->Sign().DstText, MainForm->Texts().Idoszam1) << "the DST rule is not parameterised";
    EXPECT_EQ(combo(5)->toolTip(), QStringLiteral("Test"));
    EXPECT_TRUE(FwServiceForm->HintLabel[4]->isHidden());
    // The reset-after-change box starts checked, which the write-with-reset test relies on.
    EXPECT_TRUE(FwServiceForm->FWCResetAfterChangeCheck->isChecked());
    FwServiceForm->close();
}

TEST_F(FwServiceEndToEnd, AWriteWithoutResetStoresTheBlockAndReadsItAgain)
{
    open();
    // Choosing 'N' in row 3 also changes its tooltip, checked after the write.
    choose(3, QStringLiteral("N"));
    edit(1)->setText(QStringLiteral("q"));
    // The last entry of each list is "Other".
    EXPECT_EQ(combo(1)->currentIndex(), combo(1)->count() - 1) << "typing chooses Other";
    // Unchecked, the write is followed by a reread instead of a reset.
    FwServiceForm->FWCResetAfterChangeCheck->setChecked(false);
    FwServiceForm->FWCWriteClick();
    ASSERT_TRUE(waitForQuiet(6));
    // After the '(' write the dialog reads the block and the parameters again.
    EXPECT_EQ(received(), (QStringList{"N", "[", "A", "(", "[", "A"}));
    EXPECT_EQ(payloads(QStringLiteral("(")).value(0), hex("280002065371") + QByteArray("KN5R"));
    // The whole block after the write: the untouched rows keep their bytes and rows 1 and 3 hold
    // the new 'q' and 'N'.
    EXPECT_EQ(emulatorMemory().mid(0x200, 6), QByteArray("SqKN5R"));
    EXPECT_EQ(combo(3)->toolTip(), QStringLiteral("EastEU"));
    EXPECT_TRUE(FwServiceForm->isVisible());
    FwServiceForm->close();
}

TEST_F(FwServiceEndToEnd, AWriteWithResetRestartsTheSignAndClosesTheDialog)
{
    open();
    FwServiceForm->FWCWriteClick();
    // With the box checked by default, the write is followed by a reset and the restart wait.
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->FwUpdateTimer.Enabled(); }, 5000));
    EXPECT_EQ(received(), (QStringList{"N", "[", "A", "(", "B"}));
    EXPECT_FALSE(FwServiceForm->isVisible());
    // The second 'N' is the identification after the restart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().count(QStringLiteral("N")) == 2; }, 10000));
}

TEST_F(FwServiceEndToEnd, ARadarCollectorSendsTheUnitAndKeepsTheSchedules)
{
    // The sign's general parameters with the schedules switched on (byte 40).
    QByteArray general(41, '\0');
    general.replace(0, 8, "EMU SIGN");
    general[30] = 0;  // km/h
    general[31] = 10;
    general[39] = 1;
    // The bytes go to the emulator as a space-separated hex line.
    open(QStringLiteral("param.general = %1\n").arg(QString::fromLatin1(general.toHex(' '))));
    // Choosing row 0 and row 2 makes the write send the unit to the sign in an 'R' after the
    // block.
    choose(0, QStringLiteral("H"));
    choose(2, QStringLiteral("M"));
    FwServiceForm->FWCResetAfterChangeCheck->setChecked(false);
    FwServiceForm->FWCWriteClick();
    ASSERT_TRUE(waitForQuiet(7));
    // 'A' is answered with 'F' and its rows only on a schedule read, which this dialog does not do.
    EXPECT_EQ(received(), (QStringList{"N", "[", "A", "(", "R", "[", "A"}));
    const QByteArray r = payloads(QStringLiteral("R")).value(0);
    // 42 bytes: one leading byte and the 41 general bytes, so general[i] is found at r[i + 1].
    ASSERT_EQ(r.size(), 42);
    EXPECT_EQ(r.mid(1, 8), QByteArray("EMU SIGN"));
    // r[31] carries general[30], sent as 0 and written back as 1.
    EXPECT_EQ(r[31], 1) << "mph from the radar unit";
    // general[39], set to 1, comes back unchanged at r[40].
    EXPECT_EQ(r[40], 1) << "the schedules stay switched on";
    EXPECT_EQ(emulatorMemory().mid(0x200, 6), QByteArray("HhME5R"));
    // Both exchange flags are clear once the chain of writes has ended.
    EXPECT_FALSE(MainForm->Link().Exchange().OnChainEnd);
    EXPECT_FALSE(MainForm->Link().Exchange().GeneralParamsAloneWrite);
    FwServiceForm->close();
}

TEST_F(FwServiceEndToEnd, BytesTheUserDidNotTouchGoBackUnchanged)
{
    // Erased memory, bytes outside ASCII and codes the lists do not hold.
    open(QStringLiteral("memory.0x200 = 53 FF 80 9F E9 A0\n"));
    FwServiceForm->FWCResetAfterChangeCheck->setChecked(false);
    FwServiceForm->FWCWriteClick();
    ASSERT_TRUE(waitForQuiet(6));
    // Every byte, erased 0xFF and non-ASCII ones included, is written back as read.
    EXPECT_EQ(emulatorMemory().mid(0x200, 6).toHex(' '), QByteArray("53 ff 80 9f e9 a0"));
    FwServiceForm->close();
}

TEST_F(FwServiceEndToEnd, ARadarUnitThatCannotBeWrittenIsReportedNotReady)
{
    open();
    // As when the sign's general parameters never came.
    MainForm->Sign().LastGeneralParams.clear();
    prompter.shown.clear();
    choose(0, QStringLiteral("H"));
    FwServiceForm->FWCResetAfterChangeCheck->setChecked(false);
    FwServiceForm->FWCWriteClick();
    ASSERT_TRUE(waitForQuiet(6));
    showPrompts();
    // The block is still written and reread, only the 'R' is left out.
    EXPECT_EQ(received(), (QStringList{"N", "[", "A", "(", "[", "A"})) << "no 'R' without the sign's parameters";
    // The user is told that the unit was not written.
    EXPECT_EQ(prompter.texts(), QStringList{FwServiceForm->UnitNotWrittenText});
    FwServiceForm->close();
}

TEST_F(FwServiceEndToEnd, ATimedOutWriteStartsAgainFromTheBlock)
{
    open();
    // The first '(' gets no answer.
    ASSERT_TRUE(emulator->sendControl(QStringLiteral("fault silent-once cmd=(")));
    SetReplyInterval(300);
    // The reset box is still checked here, yet the timed-out write must not reset the sign.
    FwServiceForm->FWCWriteClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.shown.empty(); }, 5000));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});
    FwServiceForm->FWCResetAfterChangeCheck->setChecked(false);
    FwServiceForm->FWCWriteClick();
    ASSERT_TRUE(waitForQuiet(7));
    // From the fourth frame on: the timed-out '(', the second '(', then the reread.
    EXPECT_EQ(received().mid(3), (QStringList{"(", "(", "[", "A"})) << "no reset without a written block";
    FwServiceForm->close();
}

TEST_F(FwServiceEndToEnd, FirmwareWithoutParameterisedFieldsRefusesTheWrite)
{
    // No radar type in the scenario, so the block has no parameterised fields.
    startEmulator({});
    FwServiceForm->show();
    ASSERT_TRUE(waitForQuiet(3));
    FwServiceForm->FWCWriteClick();
    // The refusal is shown at once, before any frame is sent.
    EXPECT_EQ(prompter.texts(), QStringList{FlashForm->FlashConfigFirmwareNotParam});
    ASSERT_TRUE(QTest::qWaitFor([] { return !FwServiceForm->isVisible(); }, 2000));
    // Only the three frames from opening the dialog; the write sent nothing.
    EXPECT_EQ(received().size(), 3);
}

// ---- flash timing

class FlashEndToEnd : public ServiceEndToEnd
{
protected:
    void open(const QString& scenario)
    {
        startEmulator(scenario, {QStringLiteral("--restart-ms"), "100"});
        FlashForm->show();
        // Opening the flash form sends one read, the '[' seen first in every sequence below.
        ASSERT_TRUE(waitForQuiet(1));
    }
};

TEST_F(FlashEndToEnd, ReadsTheTimesAndWritesThemWithTheSignsPhase)
{
    MainForm->Sign().DigitCode = QStringLiteral("2");
    // Three bytes at 0x220 the form reads the flash times from.
    open(QStringLiteral("memory.0x220 = B4 B5 B0\n"));
    EXPECT_EQ(FlashForm->FlashOnEdit->text(), QStringLiteral("200"));
    EXPECT_EQ(FlashForm->FlashTimingTabOn->value(), 4);
    EXPECT_EQ(FlashForm->FlashOffEdit->text(), QStringLiteral("250"));
    EXPECT_EQ(FlashForm->FlashTimingTabDiff->maximum(), 8);
    // With digit code "2" the opposite phase is selected and the other choice cannot be taken.
    EXPECT_TRUE(FlashForm->FlashOppButton->isChecked());
    EXPECT_FALSE(FlashForm->FlashEquiButton->isEnabled());
    EXPECT_TRUE(FlashForm->FlashResetLabel->isHidden());

    FlashForm->FlashOnEdit->setText(QStringLiteral("100"));
    FlashForm->FlashDiffEdit->setText(QStringLiteral("50"));
    FlashForm->FlashWriteButtonClick();
    // The form closes as soon as the write starts, before any answer.
    EXPECT_FALSE(FlashForm->isVisible());
    ASSERT_TRUE(waitForQuiet(3));
    QTest::qWait(100);
    // Two writes, the times and then the phase, and no 'B' since the phase did not change.
    EXPECT_EQ(received(), (QStringList{"[", "(", "("})) << "no reset: the phase stayed";
    EXPECT_EQ(payloads(QStringLiteral("(")), (QList<QByteArray>{hex("282002 03 B2B5B1"), hex("280402 01 32")}));
    const QByteArray memory = emulatorMemory();
    EXPECT_EQ(memory.mid(0x220, 3), hex("B2B5B1"));
    EXPECT_EQ(memory.mid(0x204, 1), QByteArray("2"));
    // The log line lists the on time, off time, difference and digit code that were written.
    EXPECT_TRUE(log().contains(QStringLiteral("Parameters set: 100, 250, 50, '2'\r\n")));
}

TEST_F(FlashEndToEnd, ALateCopyOfTheTimingsAcknowledgeNeverAnswersThePhaseWrite)
{
    MainForm->Sign().DigitCode = QStringLiteral("2");
    // The timing write's ')' comes late (time for the test to arm the next fault), and twice,
    // the copy 300 ms after it; the phase write then gets no answer.
    open({});
    // Three faults for the next '(' in this order: a 300 ms delay, a doubled answer, and a second
    // copy 300 ms after the first.
    for (const char* fault : {"fault delay 300 cmd=( count=1", "fault double cmd=( count=1", "fault split 300 cmd=( count=1"})
        ASSERT_TRUE(emulator->sendControl(QString::fromLatin1(fault)));
    // A 1500 ms reply interval outlasts the delay and the split copy.
    SetReplyInterval(1500);
    FlashForm->FlashWriteButtonClick();
    // The next fault is armed only after the emulator has logged the first '(', so it hits the
    // phase write.
    ASSERT_TRUE(emulator->waitForLog(QRegularExpression(QStringLiteral("^RX \\(")), 2000));
    ASSERT_TRUE(emulator->sendControl(QStringLiteral("fault silent cmd=( count=1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() >= 3 && !ReplyTimerRunning(); }, 10000));
    QTest::qWait(100);
    showPrompts();
    // Only the read and the two writes; nothing is sent again after the timeout.
    EXPECT_EQ(received(), (QStringList{"[", "(", "("}));
    // The phase write was never answered: a timeout, never "Parameters set".
    EXPECT_FALSE(log().contains(QStringLiteral("Parameters set"))) << log().toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});
    // Both the prompt and the status line report the timeout.
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusTimeout);
}

TEST_F(FlashEndToEnd, AChangedPhaseIsWrittenAndTheSignRestarts)
{
    MainForm->Sign().DigitCode = QStringLiteral("1");
    // P_DG set and digit code "1": the equal phase is selected and the opposite one can be chosen.
    MainForm->Sign().ParameterisedMask = P_DG;
    open({});
    EXPECT_TRUE(FlashForm->FlashEquiButton->isChecked());
    EXPECT_TRUE(FlashForm->FlashOppButton->isEnabled());
    FlashForm->FlashOppButton->click();
    // Choosing the other phase shows the label that warns of a reset.
    EXPECT_FALSE(FlashForm->FlashResetLabel->isHidden());
    FlashForm->FlashWriteButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->FwUpdateTimer.Enabled(); }, 5000));
    // The changed phase is followed by a reset 'B'.
    EXPECT_EQ(received(), (QStringList{"[", "(", "(", "B"}));
    EXPECT_EQ(MainForm->Sign().DigitCode, QStringLiteral("2"));
    EXPECT_EQ(emulatorMemory().mid(0x204, 1), QByteArray("2"));
    // No times were edited, so the values read from the sign were written back.
    EXPECT_TRUE(log().contains(QStringLiteral("Parameters set: 250, 250, 0, '2'\r\n")));
}

TEST_F(FlashEndToEnd, FirmwareWithoutDigitConfigurationGetsOnlyTheTimes)
{
    // Two firmware numbers that both refuse the phase choice.
    for (const auto& [number, digit] : {std::pair{533, "1"}, std::pair{5137, "5"}}) {
        SCOPED_TRACE(number);
        MainForm->Sign().SignVersionNumber = number;
        MainForm->Sign().DigitCode = QString::fromLatin1(digit);
        // The sign's digit byte at 0x204 is '5', checked unchanged after the write.
        open(QStringLiteral("memory.0x204 = 35\n"));
        EXPECT_FALSE(FlashForm->FlashEquiButton->isEnabled());
        EXPECT_FALSE(FlashForm->FlashOppButton->isEnabled());
        FlashForm->FlashWriteButtonClick();
        ASSERT_TRUE(waitForQuiet(2));
        QTest::qWait(100);
        // Only the read and the timing write, no phase write.
        EXPECT_EQ(received(), (QStringList{"[", "("}));
        EXPECT_EQ(emulatorMemory().mid(0x204, 1), QByteArray("5"));
        EXPECT_FALSE(MainForm->FwUpdateTimer.Enabled());
        // Ends this round's emulator before the next round starts its own.
        emulator.reset();
    }
}

// ---- memory map

TEST_F(ServiceEndToEnd, ADumpHoldsTheSignsMemoryByteForByte)
{
    const QByteArray memory = patternMemory();
    // The emulator holds the pattern memory in its 64 rows.
    startEmulator(scenarioOf(memory));
    const QString path = files.filePath(QStringLiteral("sign"));
    // The chosen name has no suffix; the dump file gets ".dmp" appended.
    prompter.fileNames.push_back(path);
    MemoryReadForm->ButtonMDumpClick();
    EXPECT_TRUE(ProgressForm->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([] { return !MemoryReadForm->DumpActive; }, 20000));
    // 64 reads of 16 bytes cover the 1024 bytes.
    ASSERT_TRUE(waitForQuiet(64));
    EXPECT_EQ(received().size(), 64);
    QFile dump(path + QStringLiteral(".dmp"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.readAll(), memory);
    // Reading changed nothing in the emulator's memory.
    EXPECT_EQ(emulatorMemory(), memory);
    // The dump file is closed and released once the dump ends.
    EXPECT_FALSE(MemoryReadForm->DumpFile);
    EXPECT_FALSE(ProgressForm->isVisible());
    // The end says what the file holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.texts().isEmpty(); }, 2000));
    // The completion prompt names the file, the range 0x0 to 0x3ff and the 1024 bytes it holds.
    EXPECT_EQ(prompter.texts(),
              QStringList{MemoryReadForm->MemoryDumpComplete + QLatin1Char(' ') +
                          MemoryReadForm->MemoryDumpFileHolds.arg(QDir::toNativeSeparators(dump.fileName()),
                                                                  QStringLiteral("0x0"), QStringLiteral("0x3ff"),
                                                                  QStringLiteral("1024"))});
}

TEST_F(ServiceEndToEnd, AReadDuringADumpEndsItAndClosesTheFile)
{
    // Each '[' is answered 30 ms late, slow enough to interrupt the dump.
    startEmulator({}, {QStringLiteral("--fault"), QStringLiteral("delay 30 cmd=[")});
    const QString path = files.filePath(QStringLiteral("part.dmp"));
    prompter.fileNames.push_back(path);
    MemoryReadForm->ButtonMDumpClick();
    // The read starts after at least four dump requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() >= 4; }, 5000));
    MemoryReadForm->EditKezdoCim->setText(QStringLiteral("0x10"));
    MemoryReadForm->ButtonReadClick();
    // Both checks follow the click directly, so the dump ends within the read click itself.
    EXPECT_FALSE(MemoryReadForm->DumpActive);
    EXPECT_FALSE(MemoryReadForm->DumpFile) << "an abandoned dump closes its file";
    // The dump frames seen so far and the single read.
    ASSERT_TRUE(waitForQuiet(5));
    QTest::qWait(100);
    EXPECT_EQ(MemoryReadForm->LabelR[3]->text(), QStringLiteral("0x1c"));
    // The partial file holds only whole 16-byte rows, fewer than 1024 bytes.
    EXPECT_EQ(QFile(path).size() % 16, 0);
    EXPECT_LT(QFile(path).size(), 1024);
}

TEST_F(ServiceEndToEnd, ADumpThatCannotBeWrittenMakesNoFileAndKeepsAnOldOneWhole)
{
    FullDisk disk;
    // The test is skipped where a full disk cannot be set up.
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    // The old dump is written before the disk is filled, so it exists when the second round runs.
    disk.write(QStringLiteral("old.dmp"), "the dump before");
    disk.fill();
    startEmulator(scenarioOf(patternMemory()));
    // First a file that does not exist, then one that does; existed records which case this is.
    for (const char* name : {"new.dmp", "old.dmp"}) {
        SCOPED_TRACE(name);
        const bool existed = QFile::exists(disk.file(QString::fromLatin1(name)));
        prompter.shown.clear();
        prompter.fileNames.push_back(disk.file(QString::fromLatin1(name)));
        MemoryReadForm->ButtonMDumpClick();
        ASSERT_TRUE(QTest::qWaitFor([] { return !MemoryReadForm->DumpActive; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.texts().isEmpty(); }, 2000));
        // The prompt mentions the lack of space.
        EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("space"), Qt::CaseInsensitive))
            << prompter.texts().value(0).toStdString();
        // No new file is left behind and the old file is not removed.
        EXPECT_EQ(QFile::exists(disk.file(QString::fromLatin1(name))), existed);
        EXPECT_FALSE(ProgressForm->isVisible());
        // Waits for the frames already sent to be answered before the next round.
        ASSERT_TRUE(waitForQuiet(static_cast<int>(received().size())));
    }
    // The old dump keeps its full earlier content.
    EXPECT_EQ(disk.read(QStringLiteral("old.dmp")), QByteArray("the dump before"));
}

TEST_F(ServiceEndToEnd, ADumpThatGetsNoBlockMakesNoFile)
{
    // The emulator answers nothing, so the first block never comes.
    startEmulator({}, {QStringLiteral("--silent")});
    const QString path = files.filePath(QStringLiteral("none.dmp"));
    prompter.fileNames.push_back(path);
    MemoryReadForm->ButtonMDumpClick();
    ASSERT_TRUE(QTest::qWaitFor([] { return !MemoryReadForm->DumpActive; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.texts().isEmpty(); }, 2000));
    EXPECT_EQ(prompter.texts(),
              QStringList{MemoryReadForm->MemoryDumpNoAnswer + QLatin1Char(' ') + MemoryReadForm->MemoryDumpNoFile});
    EXPECT_FALSE(MemoryReadForm->DumpFile);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ServiceEndToEnd, TheHiddenWriteSendsOnlyTheHalvesThatChanged)
{
    // One 16-byte row at 0x100 with the values 00 to 0F.
    startEmulator(QStringLiteral("memory.0x100 = 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"));
    // The address is typed without a 0x prefix.
    MemoryReadForm->EditKezdoCim->setText(QStringLiteral("100"));
    MemoryReadForm->ButtonReadClick();
    ASSERT_TRUE(waitForQuiet(1));
    // The form is filled only once the read's answer arrives, shown by the last byte.
    ASSERT_TRUE(QTest::qWaitFor([] { return MemoryReadForm->EditD[15]->text() == QStringLiteral("0F"); }, 2000));
    // Changing byte 9 touches only the upper half, bytes 8 to 15.
    MemoryReadForm->EditD[9]->setText(QStringLiteral("a5"));
    MemoryReadForm->ButtonWriteClick();
    ASSERT_TRUE(waitForQuiet(2));
    // Byte 0 lies in the lower half, so the second write sends bytes 0 to 7, while the A5 written
    // before stays in the sign.
    MemoryReadForm->EditD[0]->setText(QStringLiteral("FF"));
    MemoryReadForm->ButtonWriteClick();
    ASSERT_TRUE(waitForQuiet(3));
    EXPECT_EQ(payloads(QStringLiteral("(")),
              (QList<QByteArray>{hex("2808010808A50A0B0C0D0E0F"), hex("280001 08 FF01020304050607")}));
    EXPECT_EQ(emulatorMemory().mid(0x100, 16), hex("FF0102030405060708A50A0B0C0D0E0F"));
}

} // namespace
