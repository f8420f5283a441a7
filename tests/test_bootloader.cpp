// The controller bootloader upload as the program does it: the records, the
// prompts handled in the receive tick, its ends and the missing-firmware start.
#include "app/Application.h"
#include "app/MainFormTexts.h"
#include "link/ConnectionState.h"
#include "link/ControllerFirmware.h"
#include "link/ControllerFrame.h"
#include "link/ControllerLink.h"
#include "data/StatisticsDownload.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarCodes.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/MainWindowFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <vector>
#include <optional>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

uint8_t sum8(const QByteArray& bytes)
{
    uint8_t sum = 0;
    for (const char b : bytes)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
    return sum;
}

QByteArray patternFile(int size)
{
    QByteArray file(size, '\0');
    for (int i = 0; i < size; ++i)
        file[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return file;
}

// The bytes of image page `page` as the bootloader must get them.
QByteArray expectedPage(const QByteArray& file, int page)
{
    QByteArray bytes = file.mid(page * 64, 64);
    bytes.append(QByteArray(64 - bytes.size(), '\xFF'));
    return bytes;
}

class BootloaderTest : public MainWindowFixture
{
protected:
    // One receive tick that reads these bytes, and the boxes it queued; what
    // the program wrote meanwhile.
    QByteArray tick(const QByteArray& bytes)
    {
        return sent([&] {
            port.queueRead(bytes);
            MainForm->RxTimerTimer();
            showPrompts();
        });
    }

    // As the missing-firmware start leaves it: image loaded, waiting for '?'.
    void loadImage(const QByteArray& file)
    {
        MainForm->Firmware().FirmwareImage = ControllerFirmware::MakeImage(file);
        MainForm->Firmware().FirmwareSize = static_cast<uint32_t>(file.size());
        MainForm->Firmware().FirmwareUploadActive = true;
        HoldLine(LineOperation::ControllerFirmware);
    }

    // Ends an upload in its middle and checks that nothing of it lingers.
    // `boxes`: what the end says.
    void expectUploadEndedBy(const std::function<void()>& end, const QStringList& boxes = {});

    QTemporaryDir files;
};


void BootloaderTest::expectUploadEndedBy(const std::function<void()>& end, const QStringList& boxes)
{
    loadImage(patternFile(130));
    MainForm->Firmware().FirmwareUpdateRequested = 1;
    MainForm->Connection().PortSearchActive = true;
    tick("?");
    ASSERT_TRUE(MainForm->Connection().BootloaderWaiting);

    end();
    showPrompts();
    EXPECT_EQ(prompter.texts(), boxes);
    EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
    EXPECT_FALSE(MainForm->Connection().PortSearchActive);
    EXPECT_FALSE(MainForm->Connection().BootloaderWaiting);
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_EQ(AwaitedReply(), 0);

    // A later reply split over two reads is read whole in one tick again.
    const QByteArray reply = *buildControllerFrame("u") + "\n";
    port.queueRead(reply.left(3));
    port.queueRead(reply.mid(3));
    ArmReply('u');
    MainForm->RxTimerTimer();
    EXPECT_EQ(log().count(QStringLiteral("Data erased.")), 1);
    // A later 'w' timeout (a modem read) is no firmware error.
    ArmReply('w');
    prompter.shown.clear();
    MainForm->TimeOutTimer();
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});
}

TEST_F(BootloaderTest, HeaderAndPageRecordsForEachFileSize)
{
    struct Case
    {
        int size;
        const char* header;
        int pages;
    };
    const Case cases[] = {
        {1, "2A000C000D0001BC", 1},
        {64, "2A000C000D0001BC", 1},
        {65, "2A000C000E0002BA", 2},
        {130, "2A000C000F0003B8", 3},
        {65535, "2A000C040C0400B6", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray file = patternFile(c.size);
        loadImage(file);
        prompter.shown.clear();
        const int purges = port.purgeCount();

        const QByteArray header = tick("?");
        EXPECT_EQ(header, hex(c.header));
        EXPECT_EQ(sum8(header), 0);
        EXPECT_TRUE(MainForm->Connection().BootloaderWaiting);
        EXPECT_TRUE(ProgressForm->isVisible());
        EXPECT_EQ(ProgressForm->ProgressBar->maximum(), c.pages);
        EXPECT_EQ(AwaitedReply(), AwaitTag::ControllerBootloader);
        EXPECT_EQ(ReplyInterval(), 6000);

        // Pages from the last to the first, numbered from 12.
        for (int page = c.pages - 1; page >= 0; --page) {
            const QByteArray record = tick("#");
            ASSERT_EQ(record.size(), 68) << page;
            EXPECT_EQ(record[0], ':');
            EXPECT_EQ((static_cast<uint8_t>(record[1]) << 8) | static_cast<uint8_t>(record[2]), page + 12);
            EXPECT_EQ(record.mid(3, 64), expectedPage(file, page)) << page;
            EXPECT_EQ(sum8(record), 0) << page;
            EXPECT_EQ(ProgressForm->ProgressBar->value(), c.pages - 1 - page);
            EXPECT_TRUE(ReplyTimerRunning());
        }
        EXPECT_TRUE(tick("=").isEmpty());
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().FirmFinish});
        EXPECT_TRUE(log().endsWith(QStringLiteral("Controller firmware update completed.\r\n")));
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
        EXPECT_EQ(port.purgeCount(), purges + 1);
        EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
        EXPECT_FALSE(MainForm->Connection().BootloaderWaiting);
        EXPECT_TRUE(MainForm->Firmware().FirmwareImage.isEmpty());
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_FALSE(ProgressForm->isVisible());
    }
}

TEST_F(BootloaderTest, PromptsOutOfTurn)
{
    struct Case
    {
        const char* what;
        int fileSize;
        std::vector<QByteArray> ticks; // after the header, one tick each
        int pagesLeftAfter;      // -1: the upload ended
        QString box;             // empty: none
        const char* logLine;     // empty: none
    };
    TMainForm* f = MainForm;
    const Case cases[] = {
        {"'#' after the last page", 64, {"#", "#"}, -1, f->Texts().FirmError + QStringLiteral(": negative page count"),
         "ERROR: Controller firmware update - negative page count\r\n"},
        {"'=' after the first page of three", 130, {"#", "="}, -1, f->Texts().FirmError + QStringLiteral(": positive page count"),
         "ERROR: Controller firmware update - positive page count\r\n"},
        {"other bytes are ignored", 130, {"#", "A", "\xAA", *buildControllerFrame("u") + "\n"}, 2, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadImage(patternFile(c.fileSize));
        prompter.shown.clear();
        ASSERT_EQ(tick("?").size(), 8);
        QByteArray written;
        for (const QByteArray& bytes : c.ticks)
            written += tick(bytes);
        EXPECT_EQ(written.size(), 68) << "one page, nothing for the rest";
        EXPECT_TRUE(MainForm->Connection().RxBuffer.isEmpty());
        if (c.pagesLeftAfter < 0) {
            EXPECT_EQ(prompter.texts(), QStringList{c.box});
            EXPECT_TRUE(log().endsWith(QString::fromLatin1(c.logLine)));
            EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
            EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
            EXPECT_FALSE(MainForm->Connection().BootloaderWaiting);
            EXPECT_FALSE(ReplyTimerRunning());
            EXPECT_FALSE(ProgressForm->isVisible());
        } else {
            EXPECT_TRUE(prompter.shown.empty());
            EXPECT_FALSE(log().contains(QStringLiteral("Data erased."))) << "a frame was dispatched";
            EXPECT_EQ(MainForm->Firmware().FirmwarePagesLeft, c.pagesLeftAfter);
            EXPECT_TRUE(MainForm->Firmware().FirmwareUploadActive);
        }
        MainForm->Firmware().FirmwareUploadActive = false;
        MainForm->Connection().BootloaderWaiting = false;
    }
}

TEST_F(BootloaderTest, AnEndBeforeTheHeaderIsAFailedUpload)
{
    // As the missing-firmware start leaves it, nothing sent yet: no page is left
    // to send because none was counted.
    loadImage(patternFile(130));
    MainForm->Firmware().FirmwarePagesLeft = 0;
    EXPECT_TRUE(tick("=").isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().FirmError + QStringLiteral(": no firmware sent")});
    EXPECT_FALSE(log().contains(QStringLiteral("completed")));
    EXPECT_TRUE(log().endsWith(QStringLiteral("ERROR: Controller firmware update - ended before the header was sent\r\n")));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
    EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
    EXPECT_FALSE(ReplyTimerRunning());
}

TEST_F(BootloaderTest, ASecondQuestionStartsOverFromTheLastPage)
{
    const QByteArray file = patternFile(130);
    loadImage(file);
    const QByteArray header = tick("?");
    tick("#");
    tick("#");
    EXPECT_EQ(MainForm->Firmware().FirmwarePagesLeft, 1);
    EXPECT_EQ(tick("?"), header);
    EXPECT_EQ(MainForm->Firmware().FirmwarePagesLeft, 3);
    EXPECT_EQ(tick("#").mid(1, 2), hex("000E"));
}

TEST_F(BootloaderTest, ReplyBStartsTheUploadOnlyAfterAFirmwareUpdateRequest)
{
    const QByteArray file = patternFile(200);
    MainForm->Firmware().FirmwareImage = ControllerFirmware::MakeImage(file);
    MainForm->Firmware().FirmwareSize = 200;
    const QByteArray b = *buildControllerFrame("b") + "\n";

    // After a timeout cleared the request: 'b' only stops the timeout.
    ArmReply('b');
    EXPECT_TRUE(tick(b).isEmpty());
    EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
    EXPECT_FALSE(ReplyTimerRunning());

    MainForm->Firmware().FirmwareUpdateRequested = 1;
    HoldLine(LineOperation::ControllerFirmware);
    ArmReply('b');
    EXPECT_EQ(tick(b), hex("2A000C00100004B6"));
    EXPECT_TRUE(MainForm->Firmware().FirmwareUploadActive);
    EXPECT_TRUE(MainForm->Connection().BootloaderWaiting);
    EXPECT_EQ(AwaitedReply(), AwaitTag::ControllerBootloader);
    EXPECT_TRUE(ReplyTimerRunning());
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_TRUE(ProgressForm->LabelFirmUpdate->isVisibleTo(ProgressForm));
    EXPECT_FALSE(ProgressForm->LabelSearchDevice->isVisibleTo(ProgressForm));
    EXPECT_EQ(ProgressForm->ProgressBar->maximum(), 4);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusProgress);
    EXPECT_EQ(tick("#").mid(0, 3), hex("3A000F"));
}

TEST_F(BootloaderTest, EndingTheUploadClearsTheWaitAndTheRequest)
{
    expectUploadEndedBy([] { MainForm->ControllerUpdate().EndControllerUpload(); });
}

// The user's close asks first; a confirmed stop says where the controller is left.
TEST_F(BootloaderTest, ClosingTheProgressWindowEndsTheUpload)
{
    HoldLine(LineOperation::ControllerFirmware);
    prompter.answers = {true};
    expectUploadEndedBy([] { ProgressForm->close(); },
                        {MainForm->Texts().FirmwareUploadStopConfirm, MainForm->Texts().ControllerUploadStopped.arg(0).arg(3)});
    EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
    EXPECT_TRUE(MainForm->Firmware().ControllerInBootloader);
}

TEST_F(BootloaderTest, MissingFirmwareStart)
{
    const QString good = files.filePath(QStringLiteral("fw.bin.old"));
    const auto writeFile = [](const QString& path, int size) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(patternFile(size));
    };
    writeFile(good, 100);
    writeFile(files.filePath(QStringLiteral("big.bin")), 65536);
    writeFile(files.filePath(QStringLiteral("empty.bin")), 0);
    writeFile(files.filePath(QStringLiteral("upper.BIN")), 100);

    enum class End { Nothing, Refused, Loaded };
    struct Case
    {
        const char* what;
        QString file;  // empty: the dialog is cancelled
        End end;
        QString box;   // after the question
    };
    const QString notValid = QStringLiteral("The selected firmware file is not valid.");
    const Case cases[] = {
        {"dialog cancelled", {}, End::Nothing, {}},
        {"name without .bin", files.filePath(QStringLiteral("upper.BIN")), End::Nothing, {}},
        {"file missing", files.filePath(QStringLiteral("none.bin")), End::Refused,
         QStringLiteral("Error opening firmware file.")},
        {"64 KiB", files.filePath(QStringLiteral("big.bin")), End::Refused, notValid},
        {"empty", files.filePath(QStringLiteral("empty.bin")), End::Refused, notValid},
        {"loaded", good, End::Loaded, {}},
    };
    // Only the first probe is armed by the test: after a refused or cancelled choice the
    // bootloader's next '?' must ask again by itself.
    bool armProbe = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        prompter.fileDialogs.clear();
        prompter.answers = {true};
        if (!c.file.isEmpty())
            prompter.fileNames = {c.file};
        if (armProbe) {
            MainForm->Connection().PortSearchActive = true;
            MainForm->Firmware().FirmwareUploadActive = false;
            ArmReply('y');
        }
        armProbe = false;
        ProgressForm->show();

        EXPECT_TRUE(tick("?").isEmpty());
        ASSERT_FALSE(prompter.shown.empty());
        EXPECT_EQ(prompter.shown[0].text, MainForm->Texts().FirmWait);
        EXPECT_EQ(prompter.shown[0].icon, Prompter::Icon::Information);
        EXPECT_TRUE(log().endsWith(QStringLiteral("No controller firmware found\r\n")));
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_TRUE(MainForm->RxTimer.Enabled());
        EXPECT_EQ(MainForm->Firmware().FirmwareUploadActive, c.end == End::Loaded);
        // Loaded: the upload awaits the next '?'; refused or cancelled: the probe still awaits it.
        EXPECT_TRUE(ReplyTimerRunning());
        EXPECT_EQ(AwaitedReply(), c.end == End::Loaded ? AwaitTag::ControllerBootloader : 'y');
        EXPECT_EQ(prompter.shown.size(), c.box.isEmpty() ? 1u : 2u);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(prompter.shown.back().text, c.box);
        }
        EXPECT_EQ(prompter.fileDialogs, QStringList{MainForm->Texts().OpenDialogBinTitle +
                                                    QStringLiteral("|Bin (*.BIN *.bin);;* (*.*)")});
        EXPECT_TRUE(MainForm->Connection().RxBuffer.isEmpty());
    }
    // The next '?' sends the header; the search stays on until the upload ends.
    EXPECT_EQ(tick("?"), hex("2A000C000E0002BA"));
    EXPECT_TRUE(MainForm->Connection().PortSearchActive);
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_EQ(tick("#").mid(3, 36), patternFile(100).mid(64));
}

// Abort to the question goes the way of closing the main window: the search ends, and the
// close asks what it owes; a No keeps the program with the line free.
TEST_F(BootloaderTest, AbortToTheMissingFirmwareQuestionClosesTheMainWindowAsItsCloseDoes)
{
    const struct
    {
        const char* what;
        bool unsavedRows;
        std::deque<bool> answers; // Abort, then the close's question
        QStringList asked;
        bool closes;
    } cases[] = {
        {"unsaved rows, No: the program stays", true, {false, false},
         {MainForm->Texts().FirmWait, MainForm->Texts().NoSave}, false},
        {"nothing unsaved: the program ends", false, {false}, {MainForm->Texts().FirmWait}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        prompter.answers = c.answers;
        MainForm->Statistics().State().UnsavedData = c.unsavedRows;
        HoldLine(LineOperation::Connection);
        MainForm->Connection().PortSearchActive = true;
        ArmReply('y');
        MainForm->RxTimer.setEnabled(true);

        EXPECT_TRUE(tick("?").isEmpty());
        EXPECT_EQ(prompter.texts(), c.asked);
        EXPECT_EQ(prompter.defaultOf(MainForm->Texts().NoSave),
                  c.unsavedRows ? std::optional(Prompter::Default::No) : std::nullopt);
        EXPECT_FALSE(Application::Terminated());
        EXPECT_EQ(log().contains(QStringLiteral("Program exit.")), c.closes);
        EXPECT_FALSE(MainForm->Connection().PortSearchActive);
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        if (c.closes)
            break;
        EXPECT_TRUE(MainForm->RxTimer.Enabled());
        EXPECT_TRUE(MainForm->Connection().PortHandle);
    }
    // The close asked the event loops to end; the next loop takes the request.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(BootloaderTest, OnlyALoneQuestionMarkAnsweringTheProbeIsTheBootloader)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool probeOut;
    };
    const Case cases[] = {
        {"'?' among other bytes", QByteArray("??"), true},
        {"'?' in front of a reply", QByteArray("?") + *buildControllerFrame("u") + "\n", true},
        {"'?' after noise", QByteArray("\x01?"), true},
        {"'?' with no probe out", QByteArray("?"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainForm->Connection().PortSearchActive = true;
        ArmReply('y');
        if (!c.probeOut)
            StopReplyTimer();
        tick(c.bytes);
        EXPECT_TRUE(prompter.shown.empty());
        EXPECT_FALSE(log().contains(QStringLiteral("No controller firmware found")));
        EXPECT_EQ(ReplyTimerRunning(), c.probeOut);
    }
}

// The bootloader's question answered OK while another operation holds the line: the upload
// is refused as every start is, before a file is asked for, and the holder keeps its line.
TEST_F(BootloaderTest, TheBootloadersUploadNeverTakesALineAnotherOperationHolds)
{
    const QString file = files.filePath(QStringLiteral("fw.bin"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(patternFile(100));
    out.close();
    const LineOperation holders[] = {
        LineOperation::Connection,         LineOperation::CollectorDownload, LineOperation::RadarDownload,
        LineOperation::ControllerFirmware, LineOperation::RadarFirmware,     LineOperation::RadarVariables,
        LineOperation::MemoryDump,
    };
    for (const LineOperation holder : holders) {
        SCOPED_TRACE(LineOwner::logName(holder));
        MainForm->Link().EndExchange();
        MainForm->Firmware().ControllerInBootloader.set(MainForm->Connection().PortName);
        // The identification in hand meets the bootloader; its question waits for the tick's end.
        ArmReply('n');
        port.queueRead("?");
        MainForm->RxTimerTimer();
        ASSERT_TRUE(MainForm->Prompts().isQueuedOrShown(MainForm->Texts().FirmWait));
        HoldLine(holder);
        ArmReply('x', 1234);
        prompter.shown.clear();
        prompter.fileDialogs.clear();
        prompter.answers = {true};
        prompter.fileNames = {file};

        EXPECT_TRUE(sent([] { showPrompts(); }).isEmpty());
        EXPECT_EQ(prompter.texts(), (QStringList{MainForm->Texts().FirmWait, MainForm->Link().LineBusyText()}));
        EXPECT_TRUE(prompter.fileDialogs.isEmpty());
        EXPECT_EQ(MainForm->Link().LineHolder(), holder);
        EXPECT_EQ(AwaitedReply(), 'x');
        EXPECT_EQ(ReplyInterval(), 1234);
        EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
        prompter.fileNames.clear();
    }
}

// A record of the upload that the line does not let out (the line is no longer the upload's):
// nothing of the upload stays armed, the exchange in hand is left as it is, and the upload
// ends saying how far it got.
TEST_F(BootloaderTest, ARecordTheLineRefusesArmsNothingAndEndsTheUpload)
{
    const struct
    {
        const char* what;
        std::vector<QByteArray> before; // prompts answered while the line is the upload's
        QByteArray refused;             // the prompt whose record the line refuses
        int sent;                       // pages the bootloader took
    } cases[] = {
        {"the header", {}, "?", 0},
        {"a page", {"?", "#"}, "#", 1},
        {"the header again", {"?", "#", "#"}, "?", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainForm->Link().EndExchange();
        DisarmReply();
        prompter.shown.clear();
        loadImage(patternFile(130));
        for (const QByteArray& prompt : c.before)
            ASSERT_FALSE(tick(prompt).isEmpty());
        // The upload's line is gone, and another exchange awaits its reply.
        MainForm->Link().GiveBackLine(LineOperation::ControllerFirmware);
        ArmReply('a', 1234);
        const qsizetype logBefore = log().size();

        EXPECT_TRUE(tick(c.refused).isEmpty());
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().ControllerUploadRefused.arg(c.sent).arg(3)});
        EXPECT_EQ(AwaitedReply(), 'a');
        EXPECT_EQ(ReplyInterval(), 1234);
        EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
        EXPECT_FALSE(MainForm->Connection().BootloaderWaiting);
        EXPECT_TRUE(MainForm->Firmware().ControllerInBootloader);
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
        EXPECT_TRUE(log().mid(logBefore).contains(
            QStringLiteral("Controller firmware update ended after %1 of 3 pages: the line refused its record").arg(c.sent)))
            << log().mid(logBefore).toStdString();
        // Further prompts of the bootloader answer nothing now.
        EXPECT_TRUE(tick("#").isEmpty());
        EXPECT_EQ(AwaitedReply(), 'a');
    }
}

} // namespace
