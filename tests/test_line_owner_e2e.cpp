// One operation owns the line: every long operation against the emulator, with each
// other action that talks to the sign started while it runs (menu items, buttons,
// closing the window), then Abort where the operation offers it, and its own timeout.
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "service/MemoryReadForm.h"
#include "support/LongOperations.h"

#include <QAbstractButton>

#include <functional>

namespace {

struct Operation
{
    const char* name;
    LineOperation line;
    QString scenario;
    QStringList args;
    std::function<void(const EmulatorProcess&)> start; // as the user starts it, until it made progress
    QStringList ownCodes;                                // what it sends
    std::function<bool(const EmulatorProcess&)> ended;
    std::function<void(const EmulatorProcess&)> expectCleanEnd;
};

class LineOwnerEndToEnd : public LongOperations
{
protected:
    // Every action that talks to the sign (none opens a window when it is refused).
    static QList<QObject*> signActions()
    {
        return {MainForm->MenuCommon,       MainForm->MenuIdentRead,  MainForm->MenuErase,
                MainForm->MenuSerialSearch, MainForm->MenuFirmUpdate, MainForm->MenuRazovudRead,
                MainForm->MenuRazovudRadarSettingsRead, MainForm->MenuRazovudFirmware, MainForm->MenuAlap,
                MainForm->ButtonDownload};
    }
    static bool enabled(QObject* control)
    {
        if (auto* action = qobject_cast<QAction*>(control))
            return action->isEnabled();
        return qobject_cast<QWidget*>(control)->isEnabled();
    }

    QString dumpPath() const { return files.filePath(QStringLiteral("sign.dmp")); }

    void startDump(const EmulatorProcess& sign)
    {
        prompter.fileNames = {dumpPath()};
        MemoryReadForm->ButtonMDumpClick();
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("["), 3));
    }
    void startCollectorDownload(const EmulatorProcess& sign)
    {
        MainForm->Activate(MainForm->ButtonDownload);
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("O"), 2));
    }
    void startRadarDownload(const EmulatorProcess& sign)
    {
        MainForm->Activate(MainForm->ButtonDownload);
        ASSERT_TRUE(QTest::qWaitFor(
            // The multi-page request 0x23 is logged as its character.
            [&] { return received(sign).count(QStringLiteral("#")) + received(sign).count(QStringLiteral("<11>")) >= 2; },
            20000)) << received(sign).join(' ').toStdString() << "\n" << prompter.texts().join('|').toStdString();
    }

    // A download ended by the user: the rows that came are built and kept, unsaved,
    // the progress window closed, the line given back, and the box says so.
    // Ended before any record came, it has no rows.
    void expectDownloadInterrupted(LineOperation line, bool recordsCame = true)
    {
        ASSERT_TRUE(idle());
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});
        if (!recordsCame) {
            EXPECT_EQ(rows(), 0);
            return;
        }
        EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
        EXPECT_GT(rows(), 0);
        EXPECT_LT(rows(), line == LineOperation::RadarDownload ? RadarRecords : CollectorRecords);
    }

    std::vector<Operation> operations()
    {
        const auto lastBox = [this](const QString& text) {
            ASSERT_FALSE(prompter.shown.empty());
            EXPECT_EQ(prompter.texts().last(), text);
        };
        return {
            {"connection", LineOperation::Connection, {}, {},
             [this](const EmulatorProcess& sign) {
                 startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
             },
             {"Y", "N", "A", "T", "<0E>"},
             [](const EmulatorProcess& sign) { return waitForConnection(sign) && idle(); },
             [this](const EmulatorProcess& sign) {
                 EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T", "<0E>"}));
             }},
            {"collector download", LineOperation::CollectorDownload, collectorScenario(), {},
             [this](const EmulatorProcess& sign) { startCollectorDownload(sign); }, {"L", "O"},
             [](const EmulatorProcess&) { return idle(); },
             [this](const EmulatorProcess&) {
                 EXPECT_EQ(rows(), CollectorRecords);
                 EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
                 EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
             }},
            {"radar download", LineOperation::RadarDownload, radarScenario(), {},
             [this](const EmulatorProcess& sign) { startRadarDownload(sign); }, {"L", "<11>", "#"},
             [](const EmulatorProcess&) { return idle(); },
             [this](const EmulatorProcess&) {
                 EXPECT_EQ(rows(), RadarRecords);
                 EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
             }},
            {"controller firmware upload", LineOperation::ControllerFirmware, {}, {},
             [this](const EmulatorProcess& sign) {
                 offerControllerFirmware();
                 MainForm->Activate(MainForm->MenuFirmUpdate);
                 ASSERT_TRUE(waitForBootPages(sign, 4));
             },
             {"B"}, [](const EmulatorProcess&) { return idle(60000); },
             [=](const EmulatorProcess& sign) {
                 EXPECT_EQ(bootPages(sign), FirmwarePages);
                 lastBox(MainForm->Texts().FirmFinish);
             }},
            {"radar firmware upload", LineOperation::RadarFirmware, {}, {},
             [this](const EmulatorProcess& sign) {
                 prompter.fileNames = {radarFirmware("s1.frm")};
                 MainForm->Activate(MainForm->MenuRazovudFirmware);
                 ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 2));
             },
             {"<80>", "<84>", "<81>"}, [](const EmulatorProcess&) { return idle(60000); },
             [=](const EmulatorProcess& sign) {
                 EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
                 lastBox(MainForm->Texts().FirmFinish);
             }},
            {"radar variable walk", LineOperation::RadarVariables, {}, {},
             [this](const EmulatorProcess& sign) {
                 MainForm->Activate(MainForm->MenuRazovudRadarSettingsRead);
                 ASSERT_TRUE(waitForCode(sign, QStringLiteral("<18>"), 1));
             },
             {"<18>"}, [](const EmulatorProcess&) { return idle(); },
             [this](const EmulatorProcess&) {
                 ASSERT_FALSE(prompter.shown.empty());
                 EXPECT_TRUE(prompter.texts().last().contains(QStringLiteral("MO")));
             }},
            {"memory dump", LineOperation::MemoryDump, {}, {"--fault", "delay 20 cmd=["},
             [this](const EmulatorProcess& sign) { startDump(sign); }, {"["},
             [](const EmulatorProcess&) { return idle() && !MemoryReadForm->DumpActive; },
             [this](const EmulatorProcess&) {
                 EXPECT_EQ(QFile(dumpPath()).size(), 1024);
                 EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join('|').toStdString();
             }},
        };
    }
};

TEST_F(LineOwnerEndToEnd, EveryOtherActionIsRefusedAndTheOperationEndsAsInACleanRun)
{
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        EmulatorProcess sign(op.scenario, op.args);
        ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
        if (op.line != LineOperation::Connection)
            connect(sign);
        const qsizetype before = received(sign).size();
        op.start(sign);
        ASSERT_EQ(MainForm->Link().LineHolder(), op.line);

        // Each action is refused with one message that names what runs; its control is off.
        const QString busy = MainForm->Link().LineBusyText();
        EXPECT_FALSE(busy.isEmpty());
        for (QObject* control : signActions()) {
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_FALSE(enabled(control));
            prompter.shown.clear();
            MainForm->Activate(control);
            EXPECT_EQ(prompter.texts(), QStringList{busy});
            EXPECT_EQ(prompter.shown.front().icon, Prompter::Icon::Warning);
        }
        // Abort shows only where it stops the operation through its interrupted path.
        if (ProgressForm->isVisible()) {
            EXPECT_EQ(ProgressForm->ButtonAbort->isVisible(),
                      LineOwner::fillsTable(op.line) || op.line == LineOperation::MemoryDump);
        }

        // Closing the window: a firmware upload asks first, a download asks about its rows, both
        // with No the default; the rest close as before.
        prompter.shown.clear();
        const bool firmware = LineOwner::writesFirmware(op.line);
        const bool rows = LineOwner::fillsTable(op.line);
        EXPECT_EQ(MainForm->FormCloseQuery(), !firmware && !rows);
        if (firmware)
            EXPECT_EQ(prompter.defaultOf(MainForm->Texts().FirmwareUploadCloseConfirm), Prompter::Default::No);
        else if (rows)
            EXPECT_EQ(prompter.defaultOf(MainForm->Texts().NoSave), Prompter::Default::No);
        else
            EXPECT_TRUE(prompter.shown.empty());
        prompter.shown.clear();

        ASSERT_TRUE(op.ended(sign));
        op.expectCleanEnd(sign);
        for (const QString& code : received(sign).mid(before))
            EXPECT_TRUE(op.ownCodes.contains(code)) << code.toStdString();
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        for (QObject* control : signActions())
            EXPECT_TRUE(enabled(control)) << control->objectName().toStdString();
        FreeAllForms();
        prompter.shown.clear();
        prompter.fileNames.clear();
    }
}

TEST_F(LineOwnerEndToEnd, AbortEndsAnOperationThroughItsInterruptedPath)
{
    const struct
    {
        const char* name;
        LineOperation line;
        QString scenario;
        QStringList args;
    } cases[] = {
        {"collector download", LineOperation::CollectorDownload, collectorScenario(), {}},
        {"radar download", LineOperation::RadarDownload, radarScenario(), {}},
        {"memory dump", LineOperation::MemoryDump, {}, {"--fault", "delay 20 cmd=["}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign(c.scenario, c.args);
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        if (c.line == LineOperation::CollectorDownload)
            startCollectorDownload(sign);
        else if (c.line == LineOperation::RadarDownload)
            startRadarDownload(sign);
        else
            startDump(sign);
        ASSERT_EQ(MainForm->Link().LineHolder(), c.line);
        ASSERT_TRUE(ProgressForm->ButtonAbort->isVisible());
        ProgressForm->ButtonAbort->click();
        if (c.line == LineOperation::MemoryDump) {
            ASSERT_TRUE(idle());
            EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
            EXPECT_FALSE(ProgressForm->isVisible());
            EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().MemoryDumpAborted});
            EXPECT_FALSE(MemoryReadForm->DumpActive);
            EXPECT_FALSE(MemoryReadForm->DumpFile);
            const qint64 size = QFile(dumpPath()).size();
            EXPECT_GT(size, 0);
            EXPECT_LT(size, 1024);
            EXPECT_EQ(size % 16, 0);
        } else {
            expectDownloadInterrupted(c.line);
        }
        for (QObject* control : signActions())
            EXPECT_TRUE(enabled(control)) << control->objectName().toStdString();
        FreeAllForms();
        prompter.shown.clear();
    }
}

TEST_F(LineOwnerEndToEnd, ClosingTheProgressWindowEndsADownloadAsAbortDoes)
{
    // The header's or the radar's answer comes late, so that the window closes while it is awaited.
    const auto awaitingHeader = [this](EmulatorProcess& sign) {
        connect(sign);
        ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 1000 cmd=L once")));
        MainForm->Activate(MainForm->ButtonDownload);
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("L"), 1));
    };
    const struct
    {
        const char* name;
        LineOperation line;
        std::function<void(EmulatorProcess&)> start;
        // What the sign was asked for from Download on, when the window closed before any record came.
        QStringList askedBeforeRecords;
    } cases[] = {
        {"collector download, its header awaited", LineOperation::CollectorDownload, awaitingHeader, {"L"}},
        {"collector download, its blocks", LineOperation::CollectorDownload,
         [this](EmulatorProcess& sign) {
             connect(sign);
             startCollectorDownload(sign);
         },
         {}},
        {"radar download, its header awaited", LineOperation::RadarDownload, awaitingHeader, {"L"}},
        {"radar download, the radar's paging asked first", LineOperation::RadarDownload,
         [this](EmulatorProcess& sign) {
             // Pressed right after connecting: the download asks the radar's paging itself.
             startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
             ASSERT_TRUE(QTest::qWaitFor(
                 [] { return MainForm->ParancsTimer.Enabled() && !MainForm->TimeOut.Enabled(); }, 20000));
             prompter.shown.clear();
             MainForm->DatePicker->setDate(QDate(2026, 1, 1));
             ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay 1500 cmd=0x0E once")));
             MainForm->Activate(MainForm->ButtonDownload);
             ASSERT_TRUE(waitForCode(sign, QStringLiteral("<0E>"), 1));
         },
         {"L", "<0E>"}},
        {"radar download, its pages", LineOperation::RadarDownload,
         [this](EmulatorProcess& sign) {
             connect(sign);
             startRadarDownload(sign);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign(c.line == LineOperation::RadarDownload ? radarScenario() : collectorScenario());
        ASSERT_TRUE(sign.isReady());
        c.start(sign);
        ASSERT_EQ(MainForm->Link().LineHolder(), c.line);
        ASSERT_TRUE(ProgressForm->isVisible());
        // The close box, not the operation's own Close().
        ProgressForm->close();
        const bool recordsCame = c.askedBeforeRecords.isEmpty();
        expectDownloadInterrupted(c.line, recordsCame);
        if (!recordsCame) {
            // Nothing asked after the close: no block, no page.
            const QStringList asked = received(sign);
            EXPECT_EQ(asked.mid(asked.size() - c.askedBeforeRecords.size()), c.askedBeforeRecords)
                << asked.join(' ').toStdString();
            for (const char* records : {"O", "#", "<11>"})
                EXPECT_FALSE(asked.contains(QLatin1String(records))) << records;
        }
        for (QObject* control : signActions())
            EXPECT_TRUE(enabled(control)) << control->objectName().toStdString();
        FreeAllForms();
        prompter.shown.clear();
    }
}

TEST_F(LineOwnerEndToEnd, AnOperationEndedByItsTimeoutGivesTheLineBack)
{
    const struct
    {
        const char* name;
        LineOperation line;
        QString scenario;
        const char* fault;
    } cases[] = {
        {"collector download", LineOperation::CollectorDownload, collectorScenario(), "silent cmd=0x4F once"},
        {"radar variable walk", LineOperation::RadarVariables, {}, "silent cmd=0x18 once"},
        {"memory dump", LineOperation::MemoryDump, {}, "silent cmd=0x5B once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign(c.scenario, {"--fault", c.fault});
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        if (c.line == LineOperation::CollectorDownload) {
            MainForm->Activate(MainForm->ButtonDownload);
        } else if (c.line == LineOperation::RadarVariables) {
            MainForm->Activate(MainForm->MenuRazovudRadarSettingsRead);
        } else {
            prompter.fileNames = {dumpPath()};
            MemoryReadForm->ButtonMDumpClick();
        }
        ASSERT_EQ(MainForm->Link().LineHolder(), c.line);
        ASSERT_TRUE(idle());
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_EQ(prompter.shown.size(), 1u) << prompter.texts().join('|').toStdString();
        for (QObject* control : signActions())
            EXPECT_TRUE(enabled(control)) << control->objectName().toStdString();
        FreeAllForms();
        prompter.shown.clear();
    }
}

TEST_F(LineOwnerEndToEnd, FramesOfTheOtherKindChangeNothing)
{
    // In front of every reply: valid frames of the other kind whose codes a request of
    // that other kind awaits (a controller block, erase acknowledge and modem reply before
    // a radar reply; a radar acknowledge and bootloader answer before a controller reply).
    const QStringList strays = {"--fault", "stray 7800", "--fault", "stray 75", "--fault", "stray 7700",
                                "--fault", "stray 1300", "--fault", "stray 8200"};
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        EmulatorProcess sign(op.scenario, op.args + strays);
        ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
        if (op.line != LineOperation::Connection)
            connect(sign);
        const qsizetype before = received(sign).size();
        op.start(sign);
        ASSERT_EQ(MainForm->Link().LineHolder(), op.line);
        ASSERT_TRUE(op.ended(sign));
        op.expectCleanEnd(sign);
        for (const QString& code : received(sign).mid(before))
            EXPECT_TRUE(op.ownCodes.contains(code)) << code.toStdString();
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_FALSE(sign.logLines(QStringLiteral("FAULT")).isEmpty());
        FreeAllForms();
        prompter.shown.clear();
        prompter.fileNames.clear();
    }
}

} // namespace
