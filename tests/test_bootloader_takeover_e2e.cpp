// A controller left in its bootloader, met by each long operation against the emulator:
// the operation ends through its own interrupted path and keeps what it got, the
// bootloader's question follows on a free line, a cancelled file dialog leaves the line
// free, and Abort goes the way of closing the main window. The program remembers the
// bootloader for its port only, until the controller's firmware answers.
#include "app/Application.h"
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/MemoryMap.h"
#include "service/MemoryReadForm.h"
#include "shell/SerialForm.h"
#include "support/LongOperations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>

#include <deque>
#include <vector>

namespace {

class BootloaderTakeoverEndToEnd : public LongOperations
{
protected:
    static void expectLineFree()
    {
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ReplyTimerRunning());
        EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
        EXPECT_FALSE(ProgressForm->isVisible());
        for (QObject* control : signActions())
            EXPECT_TRUE(enabled(control)) << control->objectName().toStdString();
    }

    // An upload started and stopped by the user (closing its progress window, Yes):
    // the controller is left in its bootloader.
    void stopUploadInBootloader(const EmulatorProcess& sign)
    {
        offerControllerFirmware();
        MainForm->Activate(MainForm->MenuFirmUpdate);
        ASSERT_TRUE(waitForBootPages(sign, 4));
        prompter.answers = {true};
        ProgressForm->close();
        ASSERT_TRUE(idle());
        ASSERT_TRUE(MainForm->Firmware().ControllerInBootloader);
    }

    // An upload stopped by the user leaves the controller in its bootloader; the emulator's
    // controller then runs its old firmware again, unknown to the program (a power cycle).
    void leaveInBootloaderAndRestart(EmulatorProcess& sign)
    {
        stopUploadInBootloader(sign);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        ASSERT_TRUE(sign.sendControl(QStringLiteral("restart")));
        prompter.shown.clear();
        prompter.answers.clear();
        prompter.fileNames.clear();
        prompter.fileDialogs.clear();
    }

    // Bounded wait until this box has been shown and no other waits.
    bool askedAndQuiet(const QString& text, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                return prompter.texts().contains(text) && MainForm->Prompts().pendingCount() == 0 &&
                       !MainForm->Prompts().isShowing();
            },
            timeoutMs);
    }

    // The 'N' frames the sign got, its bootloader's included (which takes them for junk).
    static qsizetype identificationsSent(const EmulatorProcess& sign)
    {
        qsizetype sent = 0;
        for (const auto& line : sign.logLines())
            sent += line.rest.contains(QStringLiteral("AA 05 4E 55 0D")) ? 1 : 0;
        return sent;
    }

    QString dumpPath() const { return files.filePath(QStringLiteral("sign.dmp")); }
    // What a dump's end says: what happened, then what its file holds.
    QString dumpEndText(const QString& lead, qint64 kept) const
    {
        return lead + QLatin1Char(' ') +
               MemoryMap::DumpContentText(MemoryReadForm->MemoryDumpFileHolds, MemoryReadForm->MemoryDumpNoFile,
                                          QDir::toNativeSeparators(dumpPath()), kept);
    }

    // What the operation's faults make slow enough to be caught running.
    static QStringList slowed(LineOperation line)
    {
        switch (line) {
        case LineOperation::CollectorDownload:
            return {"--fault", "delay 40 cmd=O"};
        case LineOperation::RadarDownload:
            return {"--fault", "delay 250 cmd=0x23"};
        case LineOperation::RadarVariables:
            return {"--fault", "delay 300 cmd=0x18"};
        case LineOperation::RadarFirmware:
            return {"--fault", "delay 300 cmd=0x84"};
        default:
            return {"--fault", "delay 50 cmd=["};
        }
    }
    static QString scenario(LineOperation line)
    {
        if (line == LineOperation::CollectorDownload)
            return collectorScenario();
        return line == LineOperation::RadarDownload ? radarScenario() : QString();
    }

    // The operation started as the user starts it (a download replaces the unsaved rows).
    void begin(LineOperation line)
    {
        switch (line) {
        case LineOperation::CollectorDownload:
        case LineOperation::RadarDownload:
            prompter.answers.push_front(true);
            MainForm->Activate(MainForm->ButtonDownload);
            return;
        case LineOperation::RadarVariables:
            MainForm->Activate(MainForm->MenuRazovudRadarSettingsRead);
            return;
        case LineOperation::RadarFirmware:
            prompter.fileNames = {radarFirmware("s1.frm")};
            MainForm->Activate(MainForm->MenuRazovudFirmware);
            return;
        default:
            prompter.fileNames = {dumpPath()};
            MemoryReadForm->ButtonMDumpClick();
            return;
        }
    }
    // Bounded wait until it has had a few answers.
    static bool madeProgress(const EmulatorProcess& sign, LineOperation line)
    {
        switch (line) {
        case LineOperation::CollectorDownload:
            return waitForCode(sign, QStringLiteral("O"), 3);
        case LineOperation::RadarDownload:
            // The multi-page request 0x23 is logged as its character.
            return QTest::qWaitFor(
                [&] { return received(sign).count(QStringLiteral("#")) + received(sign).count(QStringLiteral("<11>")) >= 2; },
                20000);
        case LineOperation::RadarVariables:
            return waitForCode(sign, QStringLiteral("<18>"), 2);
        case LineOperation::RadarFirmware:
            return waitForCode(sign, QStringLiteral("<84>"), 2);
        default:
            return waitForCode(sign, QStringLiteral("["), 3);
        }
    }
    // The operation's own message at its interrupted end; a dump's names the bytes its file kept.
    QString interruptedText(LineOperation line, qint64 dumpKept = 0) const
    {
        switch (line) {
        case LineOperation::CollectorDownload:
        case LineOperation::RadarDownload:
            return MainForm->Texts().DownloadInterrupted;
        case LineOperation::MemoryDump:
            return dumpEndText(MemoryReadForm->MemoryDumpNoAnswer, dumpKept);
        default:
            return MainForm->Texts().PopupTimeout;
        }
    }
};

class EachOperation : public BootloaderTakeoverEndToEnd, public ::testing::WithParamInterface<LineOperation>
{
};

TEST_P(EachOperation, EndsItsOwnWayThenTheQuestionComesOnAFreeLine)
{
    const LineOperation line = GetParam();
    EmulatorProcess sign(scenario(line), slowed(line));
    ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
    connect(sign);
    // Rows of an earlier download, not saved.
    MainForm->Statistics().State().UnsavedData = true;
    leaveInBootloaderAndRestart(sign);

    // Running, the operation meets the bootloader: it ends its own way, keeping what it got.
    begin(line);
    ASSERT_EQ(MainForm->Link().LineHolder(), line);
    ASSERT_TRUE(madeProgress(sign, line));
    prompter.shown.clear();
    prompter.fileDialogs.clear();
    prompter.answers = {true}; // OK, then the file dialog cancelled
    ASSERT_TRUE(sign.sendControl(QStringLiteral("bootloader")));
    ASSERT_TRUE(askedAndQuiet(MainForm->Texts().FirmWait));
    ASSERT_TRUE(idle());
    EXPECT_EQ(prompter.texts(),
              (QStringList{interruptedText(line, QFile(dumpPath()).size()), MainForm->Texts().FirmWait}));
    ASSERT_EQ(prompter.fileDialogs.size(), 1);
    EXPECT_TRUE(prompter.fileDialogs.front().startsWith(MainForm->Texts().OpenDialogBinTitle + QLatin1Char('|')));
    expectLineFree();
    EXPECT_TRUE(log().contains(QStringLiteral("%1 ended: the controller answered from its bootloader")
                                   .arg(QLatin1String(LineOwner::logName(line)))));
    if (LineOwner::fillsTable(line)) {
        EXPECT_GT(rows(), 0);
        EXPECT_LT(rows(), line == LineOperation::RadarDownload ? RadarRecords : CollectorRecords);
        EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    } else if (line == LineOperation::MemoryDump) {
        EXPECT_FALSE(MemoryReadForm->DumpActive);
        const qint64 size = QFile(dumpPath()).size();
        EXPECT_GT(size, 0);
        EXPECT_LT(size, 1024);
    } else if (line == LineOperation::RadarFirmware) {
        EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
        EXPECT_FALSE(MainForm->RadarTimer.Enabled());
    }
    EXPECT_TRUE(MainForm->Firmware().ControllerInBootloader);

    // Met at its first request: Abort asks what closing the window asks; No keeps the program.
    MainForm->Statistics().State().UnsavedData = true;
    prompter.shown.clear();
    prompter.fileDialogs.clear();
    prompter.answers.clear(); // Abort, then No
    begin(line);
    prompter.fileDialogs.clear();
    ASSERT_TRUE(askedAndQuiet(MainForm->Texts().NoSave));
    ASSERT_TRUE(idle());
    QStringList asked;
    if (LineOwner::fillsTable(line))
        asked << MainForm->Texts().DownloadReplacesUnsaved;
    asked << interruptedText(line) << MainForm->Texts().FirmWait << MainForm->Texts().NoSave;
    EXPECT_EQ(prompter.texts(), asked);
    EXPECT_EQ(prompter.defaultOf(MainForm->Texts().NoSave), Prompter::Default::No);
    EXPECT_TRUE(prompter.fileDialogs.isEmpty());
    EXPECT_FALSE(Application::Terminated());
    EXPECT_FALSE(log().contains(QStringLiteral("Program exit.")));
    EXPECT_TRUE(MainForm->Connection().PortHandle && MainForm->Connection().PortHandle->isOpen());
    EXPECT_TRUE(MainForm->RxTimer.Enabled());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    expectLineFree();
}

INSTANTIATE_TEST_SUITE_P(BootloaderTakeover, EachOperation,
                         ::testing::Values(LineOperation::CollectorDownload, LineOperation::RadarDownload,
                                           LineOperation::RadarVariables, LineOperation::RadarFirmware,
                                           LineOperation::MemoryDump),
                         [](const ::testing::TestParamInfo<LineOperation>& info) {
                             switch (info.param) {
                             case LineOperation::CollectorDownload:
                                 return std::string("CollectorDownload");
                             case LineOperation::RadarDownload:
                                 return std::string("RadarDownload");
                             case LineOperation::RadarVariables:
                                 return std::string("RadarVariableWalk");
                             case LineOperation::RadarFirmware:
                                 return std::string("RadarFirmwareUpload");
                             default:
                                 return std::string("MemoryDump");
                             }
                         });

TEST_F(BootloaderTakeoverEndToEnd, TheBootloaderIsRememberedForItsPortUntilTheFirmwareAnswers)
{
    const struct
    {
        const char* name;
        bool otherPort;
    } cases[] = {{"an identification answered", false}, {"another port", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess first;
        EmulatorProcess second;
        ASSERT_TRUE(first.isReady());
        ASSERT_TRUE(second.isReady());
        startProgram({first.linkPath(), second.linkPath()}, "[Serial]\nAutoSearchTimeout=300\n");
        ASSERT_TRUE(waitForConnection(first));
        ASSERT_TRUE(idle());
        leaveInBootloaderAndRestart(first);

        EmulatorProcess& current = c.otherPort ? second : first;
        if (c.otherPort) {
            SerialForm->SerialComboBox->setCurrentIndex(SerialForm->SerialComboBox->findText(second.linkPath()));
            SerialForm->SerialOKClick();
            ASSERT_TRUE(waitForConnection(second));
        } else {
            MainForm->Activate(MainForm->MenuIdentRead);
            ASSERT_TRUE(waitForCode(first, QStringLiteral("N"), 2));
        }
        ASSERT_TRUE(idle());
        EXPECT_FALSE(MainForm->Firmware().ControllerInBootloader);

        // A lone '?' answering a request is no longer taken for the bootloader: the request times out.
        prompter.shown.clear();
        ASSERT_TRUE(current.sendControl(QStringLiteral("bootloader")));
        MainForm->Activate(MainForm->MenuIdentRead);
        ASSERT_TRUE(askedAndQuiet(MainForm->Texts().PopupTimeout));
        ASSERT_TRUE(idle());
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().PopupTimeout});
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        FreeAllForms();
        prompter.shown.clear();
    }
}

// The identification after a software reset meets a controller that an upload, started and
// stopped during the wait, left in its bootloader: the bootloader's '?' answered the 'N', so
// the question comes once; neither Cancel nor Abort's No brings it back, and the line is free.
TEST_F(BootloaderTakeoverEndToEnd, TheRestartIdentificationAnsweredByTheBootloaderAsksOnce)
{
    const struct
    {
        const char* name;
        std::deque<bool> answers;
        std::vector<QString MainFormTexts::*> asked;
        qsizetype fileDialogs;
    } cases[] = {
        {"OK, the file dialog cancelled", {true}, {&MainFormTexts::FirmWait}, 1},
        {"Abort, then No to the close", {false, false}, {&MainFormTexts::FirmWait, &MainFormTexts::NoSave}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign({}, {"--restart-ms", "100"});
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        // Thirty beats that outlast the upload; the close asks about the rows and No keeps the program.
        MainForm->Firmware().RestartTickMs = 200;
        MainForm->Statistics().State().UnsavedData = true;
        MainForm->ControllerUpdate().SoftwareReset();
        ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->FwUpdateTimer.Enabled(); }, 5000));
        ASSERT_TRUE(sign.waitForLog(QRegularExpression(QStringLiteral("^BOOT leave no-header")), 5000));
        stopUploadInBootloader(sign);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(MainForm->Firmware().RestartCountdown, 0) << "the wait ended before the upload was stopped";
        prompter.shown.clear();
        prompter.fileDialogs.clear();
        prompter.answers = c.answers;
        const qsizetype identifications = identificationsSent(sign);

        ASSERT_TRUE(askedAndQuiet(MainForm->Texts().FirmWait));
        // Beats enough for the 'N' to go again if it were still due.
        QTest::qWait(1000);
        ASSERT_TRUE(idle());
        QStringList asked;
        for (QString MainFormTexts::*text : c.asked)
            asked << MainForm->Texts().*text;
        EXPECT_EQ(prompter.texts(), asked);
        EXPECT_EQ(prompter.fileDialogs.size(), c.fileDialogs);
        EXPECT_EQ(identificationsSent(sign), identifications + 1);
        EXPECT_FALSE(MainForm->Firmware().RestartIdentificationDue);
        EXPECT_FALSE(MainForm->FwUpdateTimer.Enabled());
        EXPECT_TRUE(MainForm->Firmware().ControllerInBootloader);
        EXPECT_FALSE(Application::Terminated());
        expectLineFree();
        FreeAllForms();
        prompter.shown.clear();
        prompter.answers.clear();
        prompter.fileNames.clear();
        prompter.fileDialogs.clear();
    }
}

} // namespace
