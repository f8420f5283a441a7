// The controller bootloader upload end to end: the program against the sign
// emulator's bootloader over a pseudo-terminal, and the emulator's bootloader
// checked on its own.
#include "app/MainFormTexts.h"
#include "link/ConnectionState.h"
#include "link/ControllerFirmware.h"
#include "link/ControllerFrame.h"
#include "link/ControllerLink.h"
#include "link/MaintenanceCommands.h"
#include "service/FirmwareUploadState.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorProcess.h"
#include "support/MainWindowFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// The fixed seed makes every call of the same size return the same bytes, so a failing run repeats
// exactly, and the cases of one loop all send one file.
QByteArray randomFile(int size)
{
    QRandomGenerator random(20170312u);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

// Handles events until the condition holds (bounded). QTest::qWaitFor sleeps
// 10 ms between its checks, which would pace the upload's 1 ms ticks.
bool runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The deadline starts when the wait begins, so timeoutMs covers every pass of the loop,
    // including the first check.
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Events are processed before the short sleep so the link's timers and the serial reads
        // keep running while the condition is polled.
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

// What the bootloader must end up holding: whole pages, the tail erased.
QByteArray pagesOf(const QByteArray& file)
{
    // The file is padded with 0xFF up to whole 64-byte pages; for 61437 bytes that is 960 pages,
    // 61440 bytes, so three bytes of 0xFF are added.
    return file + QByteArray(ControllerFirmware::PageCount(file.size()) * 64 - file.size(), '\xFF');
}

class BootloaderEndToEnd : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        setSerialPortOpener(nullptr);
        // Both writeFile and imagePath place their files in this temporary directory, so no test
        // may run without it.
        ASSERT_TRUE(files.isValid());
    }

    // Starts the emulator and connects the program to it.
    void startEmulator(QStringList args)
    {
        // The emulator writes the image its bootloader accepted to this path, and emulatorImage
        // reads it back from there.
        args << QStringLiteral("--firmware-out") << imagePath();
        emulator = std::make_unique<EmulatorProcess>(QString(), args);
        ASSERT_TRUE(emulator->isReady()) << emulator->errorString().toStdString();
        // The port is opened with the same speed and framing that RawLine sets on its own line:
        // 115200 baud, 8 data bits, no parity, one stop bit.
        MainForm->Connection().PortHandle = OpenSerialPort(emulator->linkPath() + QStringLiteral(":115200,8,N,1"));
        ASSERT_TRUE(MainForm->Connection().PortHandle);
        // A 5 ms receive tick keeps reading the bytes the bootloader sends back without waiting
        // long between reads.
        MainForm->RxTimer.setInterval(5);
        MainForm->RxTimer.setEnabled(true);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = files.filePath(name);
        QFile out(path);
        // EXPECT is used here because ASSERT cannot return a value; if the write fails, the Load
        // status check in requestUpdate stops the test.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // As the firmware-update menu leaves it: the image loaded and 'B' sent.
    void requestUpdate(const QByteArray& file)
    {
        const ControllerFirmware::File loaded = ControllerFirmware::Load(writeFile(QStringLiteral("fw.bin"), file));
        ASSERT_EQ(loaded.status, ControllerFirmware::FileStatus::Loaded);
        MainForm->Firmware().FirmwareImage = loaded.image;
        MainForm->Firmware().FirmwareSize = loaded.size;
        // The requested flag, the held line and the 'B' request waiting for 'b' together are the
        // state the upload starts from.
        MainForm->Firmware().FirmwareUpdateRequested = 1;
        HoldLine(LineOperation::ControllerFirmware);
        ASSERT_TRUE(MainForm->Link().SendRequest(LineOperation::ControllerFirmware, "B", 'b'));
    }

    // Bounded wait for the message box that ends the upload.
    bool waitForEnd(int timeoutMs)
    {
        // Both conditions are required so that the checks after the wait see the upload's flag
        // already cleared, not only the box shown.
        return runUntil([this] { return !prompter.shown.empty() && !MainForm->Firmware().FirmwareUploadActive; }, timeoutMs);
    }

    QString imagePath() const { return files.filePath(QStringLiteral("image-out.bin")); }
    QByteArray emulatorImage() const
    {
        QFile in(imagePath());
        // An empty result means no image file was written, which the misbehaving cases expect.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // Counts the emulator's BOOT log lines whose text after the tag begins with start; a prefix
    // such as "page " matches every page line.
    int bootLines(const QString& start) const
    {
        int n = 0;
        for (const auto& line : emulator->logLines(QStringLiteral("BOOT")))
            n += line.rest.startsWith(start) ? 1 : 0;
        return n;
    }

    // After the upload the controller answers frames again.
    void expectControllerAnswers()
    {
        // An erase round trip that logs its success shows the controller's own firmware answers
        // frames again.
        MainForm->Maintenance().KvdErase();
        EXPECT_TRUE(QTest::qWaitFor([this] { return log().contains(QStringLiteral("Data erased.")); }, 5000));
    }

    QTemporaryDir files;
    std::unique_ptr<EmulatorProcess> emulator;
};

TEST_F(BootloaderEndToEnd, ARealSizeImageEndsUpInTheBootloaderWhole)
{
    startEmulator({});
    const QByteArray file = randomFile(61437);  // 960 pages, the last one partial
    requestUpdate(file);
    // On a timeout the message reports how far the upload got, computed from the 960 pages minus
    // those still left.
    ASSERT_TRUE(waitForEnd(90000)) << "pages sent: " << 960 - MainForm->Firmware().FirmwarePagesLeft;

    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().FirmFinish});
    EXPECT_EQ(emulatorImage(), pagesOf(file));
    // The header's end is the start page plus the page count: 12 + 960 = 972, just as
    // BuildHeader(12, 2) below gives end=14.
    EXPECT_EQ(bootLines(QStringLiteral("header pages=960 end=972")), 1);
    // Exactly one line per page shows that no page was sent twice.
    EXPECT_EQ(bootLines(QStringLiteral("page ")), 960);
    EXPECT_EQ(bootLines(QStringLiteral("bad-")), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Controller firmware update completed.\r\n")));
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_FALSE(MainForm->Connection().BootloaderWaiting);
    expectControllerAnswers();
}

TEST_F(BootloaderEndToEnd, TheBootloaderMisbehaves)
{
    struct Case
    {
        const char* fault;
        QString box;
        const char* logLine;
        int waitMs;
        QString status;
    };
    const QString error = MainForm->Texts().FirmError;
    const Case cases[] = {
        {"extra-prompt", error + QStringLiteral(": negative page count"),
         "ERROR: Controller firmware update - negative page count\r\n", 10000, MainForm->Texts().StatusError},
        {"early-end 1", error + QStringLiteral(": positive page count"),
         "ERROR: Controller firmware update - positive page count\r\n", 10000, MainForm->Texts().StatusError},
        {"silence 1", error + QStringLiteral(": time out"), "Controller firmware update timeout ('w')\r\n", 15000,
         MainForm->Texts().StatusTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The boxes from the previous case are cleared first, so each case compares only its own.
        prompter.shown.clear();
        startEmulator({QStringLiteral("--boot-fault"), QString::fromLatin1(c.fault)});
        // 130 bytes make three pages, which is enough for each fault to be met during the upload.
        requestUpdate(randomFile(130));
        ASSERT_TRUE(waitForEnd(c.waitMs));
        EXPECT_EQ(prompter.texts(), QStringList{c.box});
        EXPECT_TRUE(log().endsWith(QString::fromLatin1(c.logLine)));
        EXPECT_EQ(bootLines(QStringLiteral("fault ")), 1);
        EXPECT_FALSE(MainForm->Connection().BootloaderWaiting);
        EXPECT_FALSE(MainForm->Firmware().FirmwareUpdateRequested);
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_TRUE(emulatorImage().isEmpty());
        EXPECT_EQ(MainForm->StatusText(), c.status);
        // The port and the emulator are released before the next case starts a new emulator.
        MainForm->Connection().PortHandle.reset();
        emulator.reset();
    }
}

TEST_F(BootloaderEndToEnd, AQuestionInTheMiddleStartsOverAndStillCompletes)
{
    // With restart 2, the bootloader asks again after two pages, and the program starts the whole
    // image over.
    startEmulator({QStringLiteral("--boot-fault"), QStringLiteral("restart 2")});
    const QByteArray file = randomFile(300);
    requestUpdate(file);
    ASSERT_TRUE(waitForEnd(10000));
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().FirmFinish});
    // 300 bytes make 5 pages, so the header is logged twice, and the pages come to 2 before the
    // restart plus 5 after it, which is 7.
    EXPECT_EQ(bootLines(QStringLiteral("header pages=5")), 2);
    EXPECT_EQ(bootLines(QStringLiteral("page ")), 7);
    EXPECT_EQ(emulatorImage(), pagesOf(file));
    EXPECT_EQ(log().count(QStringLiteral("Controller bootloader is waiting for firmware...")), 2);
}

TEST_F(BootloaderEndToEnd, AControllerWithoutFirmwareGetsOneDuringThePortSearch)
{
    // With --no-firmware the emulated controller starts in its bootloader, so the program's first
    // probe meets it.
    startEmulator({QStringLiteral("--no-firmware")});
    const QByteArray file = randomFile(1000);
    // The first answer accepts the FirmWait box, and the file dialog then returns first.bin.
    prompter.answers = {true};
    prompter.fileNames = {writeFile(QStringLiteral("first.bin"), file)};
    MainForm->Connection().PortSearchActive = true;
    // The probe is 'Y' waiting for 'y'; here the bootloader answers it instead of the controller.
    ASSERT_TRUE(MainForm->Link().SendRequest("Y", 'y', 8000));
    ASSERT_TRUE(runUntil([this] { return prompter.shown.size() >= 2; }, 15000));

    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].text, MainForm->Texts().FirmWait);
    EXPECT_EQ(prompter.shown[1].text, MainForm->Texts().FirmFinish);
    EXPECT_EQ(emulatorImage(), pagesOf(file));
    EXPECT_TRUE(log().contains(QStringLiteral("No controller firmware found\r\n")));
    EXPECT_FALSE(MainForm->Connection().PortSearchActive);
    EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
    // The probe was answered by the bootloader, not by the controller.
    EXPECT_EQ(emulator->frames(EmulatorProcess::Direction::ToSign).size(), 0);
    // The bootloader logs the 5-byte probe frame as junk; AA 05 59 are its first bytes, 59 being
    // 'Y'.
    EXPECT_GE(bootLines(QStringLiteral("junk 5 AA 05 59")), 1);
    expectControllerAnswers();
}

// ---- the emulator's bootloader on its own

class RawLine
{
public:
    // The port is opened directly with 115200 baud, 8N1, so the bootloader is driven without the
    // program in between.
    explicit RawLine(const QString& path)
        : port_(path)
    {
        port_.setBaudRate(QSerialPort::Baud115200);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        open_ = port_.open(QIODevice::ReadWrite);
    }
    bool isOpen() const { return open_; }

    // Writes and returns the answer (empty when none came in time).
    QByteArray exchange(const QByteArray& bytes, int timeoutMs = 3000)
    {
        port_.write(bytes);
        port_.waitForBytesWritten(1000);
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                // The loop returns as soon as any byte has arrived, so an answer that comes in
                // several reads is cut short; the steps below expect one byte.
                port_.waitForReadyRead(20);
                got += port_.readAll();
                return !got.isEmpty();
            },
            timeoutMs);
        return got;
    }

private:
    QSerialPort port_;
    bool open_ = false;
};

// The page argument is the number the bootloader logs; the record is built from the image at page
// - 12, with 12 as the first page, matching BuildHeader(12, 2).
QByteArray record(int page, const QByteArray& bytes)
{
    QByteArray image = ControllerFirmware::MakeImage(bytes);
    return ControllerFirmware::BuildPageRecord(image, page - 12, 12);
}

TEST(SignEmulatorBootloader, ChecksEveryRecordAndAsksAgainAfterABadOne)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("image.bin"));
    // No '?' of its own during the test: each answer comes from what was sent.
    EmulatorProcess emu({}, {QStringLiteral("--no-firmware"), QStringLiteral("--boot-prompt-ms"), QStringLiteral("60000"),
                             QStringLiteral("--firmware-out"), image});
    ASSERT_TRUE(emu.isReady()) << emu.errorString().toStdString();
    RawLine line(emu.linkPath());
    ASSERT_TRUE(line.isOpen());
    // The bootloader's own '?' sent at port open is waited for and then drained, so it is not
    // taken for the answer to the first step.
    ASSERT_TRUE(emu.waitForLog(QRegularExpression(QStringLiteral("^TX \\? 3F$"))));
    // Drain the '?' it says when the port opens.
    line.exchange({});

    const QByteArray file = randomFile(100);
    const QByteArray header = ControllerFirmware::BuildHeader(12, 2);
    QByteArray badSum = record(13, file);
    // Flipping one bit of byte 10 changes the record's content, so the bootloader reports a
    // checksum error.
    badSum[10] = static_cast<char>(badSum[10] ^ 0x01);
    QByteArray badMarker = record(13, file);
    badMarker[0] = 'X';
    // Byte 67 is lowered by the amount the marker was raised, so the sum still matches and the
    // bootloader reports the marker.
    badMarker[67] = static_cast<char>(badMarker[67] - ('X' - ':'));
    QByteArray badHeader = header;
    // A header byte raised by one makes the bootloader report a header checksum error.
    badHeader[7] = static_cast<char>(badHeader[7] + 1);
    struct Step
    {
        const char* what;
        QByteArray sent;
        char answer;
        const char* bootLog;  // the BOOT line it logs
    };
    // Pages go highest first (13, then 12), and after each rejected record the header is sent
    // again before the upload can go on; '#' accepts a record, and '=' answers the last one.
    const Step steps[] = {
        {"the probe", *buildControllerFrame("Y"), '?', "junk 5"},
        {"header checksum", badHeader, '?', "bad-header checksum"},
        {"header", header, '#', "header pages=2 end=14"},
        {"ascending order", record(12, file), '?', "bad-page page 12 instead of 13"},
        {"header", header, '#', "header pages=2 end=14"},
        {"record checksum", badSum, '?', "bad-page checksum"},
        {"header", header, '#', "header pages=2 end=14"},
        {"record marker", badMarker, '?', "bad-page marker"},
        {"header", header, '#', "header pages=2 end=14"},
        {"first record in two writes", record(13, file).left(20), 0, nullptr},
        {"its rest", record(13, file).mid(20), '#', "page 13"},
        {"last record", record(12, file), '=', "page 12"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int lines = emu.logLines(QStringLiteral("BOOT")).size();
        // An answer of 0 marks a step that must get no reply.
        if (s.answer == 0) {
            // Well within the time after which it gives up a partial record.
            EXPECT_TRUE(line.exchange(s.sent, 50).isEmpty());
            continue;
        }
        EXPECT_EQ(line.exchange(s.sent), QByteArray(1, s.answer));
        const auto boot = emu.logLines(QStringLiteral("BOOT"));
        // The BOOT line count taken before the step is the index of the line this step must
        // produce.
        ASSERT_GT(boot.size(), lines);
        EXPECT_TRUE(boot[lines].rest.startsWith(QString::fromLatin1(s.bootLog))) << boot[lines].rest.toStdString();
    }
    // The image file is read only after the bootloader logs that it wrote it.
    ASSERT_TRUE(emu.waitForLog(QRegularExpression(QStringLiteral("^BOOT image "))));
    QFile in(image);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), pagesOf(file));
}

} // namespace
