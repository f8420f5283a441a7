// One operation owns the line: every long operation against the emulator, with each
// other action that talks to the sign started while it runs (menu items, buttons,
// closing the window), then Abort where the operation offers it, and its own timeout.
#include "data/StatisticsGrid.h"
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "service/MemoryMap.h"
#include "service/MemoryReadForm.h"
#include "support/DialogButtons.h"
#include "support/LongOperations.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace {

// One long operation, described so the shared end-to-end loops can start it, check what it sent
// and check how it ended.
struct Operation
{
    const char* name;
    LineOperation line;
    QString scenario;
    QStringList args;
    std::function<void(const EmulatorProcess&)> start; // as the user starts it, until it made progress
    QStringList ownCodes;                                // what it sends
    // Waits for the operation to finish on its own and tells whether it did.
    std::function<bool(const EmulatorProcess&)> ended;
    std::function<void(const EmulatorProcess&)> expectCleanEnd;
};

// Fixture over the LongOperations helpers (the emulator, the prompter standing in for message
// boxes and file dialogs, idle() and rows()), adding the long operations' starts and their end
// checks.
class LineOwnerEndToEnd : public LongOperations
{
protected:
    // Every shown action that reads or changes the table; it waits while a download fills it.
    static QList<QObject*> tableActions()
    {
        // These are checked only while a download holds the line, and must be enabled again once
        // it ends.
        return {MainForm->MenuSavedata, MainForm->MenuSavedataTXT, MainForm->MenuExportData,
                MainForm->MenuLines,    MainForm->MenuSum,         MainForm->MenuDataRecalc};
    }

    // The dump file lives in the fixture's files directory, so every dump case writes to the same
    // path.
    QString dumpPath() const { return files.filePath(QStringLiteral("sign.dmp")); }

    // The file dialog is answered with dumpPath before the dump button is pressed. The wait for
    // the dump's "[" requests makes sure it is under way before anything else is tried.
    void startDump(const EmulatorProcess& sign)
    {
        prompter.fileNames = {dumpPath()};
        MemoryReadForm->ButtonMDumpClick();
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("["), 3));
    }
    void startCollectorDownload(const EmulatorProcess& sign)
    {
        MainForm->Activate(MainForm->ButtonDownload);
        // Waits for the download's "O" block requests, so records are already arriving when the
        // checks begin.
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("O"), 2));
    }
    void startRadarDownload(const EmulatorProcess& sign)
    {
        MainForm->Activate(MainForm->ButtonDownload);
        // Radar pages may be asked for as "#" or "<11>", so both count toward the two requests
        // awaited, for up to 20 s. On failure, the codes received and the boxes shown are printed.
        ASSERT_TRUE(QTest::qWaitFor(
            // The multi-page request 0x23 is logged as its character.
            [&] { return received(sign).count(QStringLiteral("#")) + received(sign).count(QStringLiteral("<11>")) >= 2; },
            20000)) << received(sign).join(' ').toStdString() << "\n" << prompter.texts().join('|').toStdString();
    }

    // The reply on its way when the user stopped a download is its last, and its rows are
    // kept too: every block asked for holds 4 records, every page request 5 pages of 10.
    void expectLastReplyKept(const EmulatorProcess& sign, LineOperation line)
    {
        // Only "#" requests are counted for the radar. With 5 pages per request, each "#" brings
        // 50 rows, so three "#" mean 150 rows; each collector "O" brings 4, so three "O" mean 12
        // rows.
        const bool radar = line == LineOperation::RadarDownload;
        const int perRequest = radar ? 10 * MainForm->Statistics().State().RadarPagesPerRequest : 4;
        EXPECT_EQ(rows(), perRequest * received(sign).count(QLatin1String(radar ? "#" : "O")))
            << received(sign).join(' ').toStdString();
    }

    // What the dump's end says: what happened, then what its file holds.
    QString dumpEndText(const QString& lead) const
    {
        // The lead, a space, then the memory map's text for the file and its size. A missing file
        // gives size 0, as QFile reports it.
        return lead + QLatin1Char(' ') +
               MemoryMap::DumpContentText(MemoryReadForm->MemoryDumpFileHolds, MemoryReadForm->MemoryDumpNoFile,
                                          QDir::toNativeSeparators(dumpPath()), QFile(dumpPath()).size());
    }

    // A download ended by the user: the rows that came are built and kept, unsaved,
    // the progress window closed, the line given back, and the box says so.
    // Ended before any record came, it has no rows.
    void expectDownloadInterrupted(LineOperation line, bool recordsCame = true)
    {
        // idle() must succeed first, so the checks below see the state after the stop has been
        // handled.
        ASSERT_TRUE(idle());
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        // Exactly one box, the aborted text, and no save question or error besides it.
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().DownloadAborted});
        if (!recordsCame) {
            EXPECT_EQ(rows(), 0);
            return;
        }
        EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
        EXPECT_GT(rows(), 0);
        // Fewer rows than the emulator holds shows the download really stopped early rather than
        // finishing.
        EXPECT_LT(rows(), line == LineOperation::RadarDownload ? RadarRecords : CollectorRecords);
    }

    std::vector<Operation> operations()
    {
        // Asserts at least one box was shown before reading the last, so texts().last() is never
        // taken on an empty list.
        const auto lastBox = [this](const QString& text) {
            ASSERT_FALSE(prompter.shown.empty());
            EXPECT_EQ(prompter.texts().last(), text);
        };
        return {
            {"connection", LineOperation::Connection, {}, {},
             [this](const EmulatorProcess& sign) {
                 // The connection is the program's own start on the emulator's link, with a 200 ms
                 // automatic search timeout given as its settings text. So this entry does not
                 // call connect() first.
                 startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
             },
             {"Y", "N", "A", "T", "<0E>"},
             [](const EmulatorProcess& sign) { return waitForConnection(sign) && idle(); },
             [this](const EmulatorProcess& sign) {
                 // The connection must send exactly these five codes, in this order, and nothing
                 // more.
                 EXPECT_EQ(received(sign), (QStringList{"Y", "N", "A", "T", "<0E>"}));
             }},
            {"collector download", LineOperation::CollectorDownload, collectorScenario(), {},
             [this](const EmulatorProcess& sign) { startCollectorDownload(sign); }, {"L", "O"},
             [](const EmulatorProcess&) { return idle(); },
             [this](const EmulatorProcess&) {
                 // A clean collector download keeps every record the emulator holds, shows no box
                 // and ends on the finish status.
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
                 // Makes the controller firmware available before the menu item runs, then waits
                 // for four boot pages so the upload is under way.
                 offerControllerFirmware();
                 MainForm->Activate(MainForm->MenuFirmUpdate);
                 ASSERT_TRUE(waitForBootPages(sign, 4));
             },
             {"B"}, [](const EmulatorProcess&) { return idle(60000); },
             [=](const EmulatorProcess& sign) {
                 // The whole firmware went over, page for page. The 60 s idle wait above leaves
                 // the upload time to finish.
                 EXPECT_EQ(bootPages(sign), FirmwarePages);
                 lastBox(MainForm->Texts().FirmFinish);
             }},
            {"radar firmware upload", LineOperation::RadarFirmware, {}, {},
             [this](const EmulatorProcess& sign) {
                 // The prompter answers the file dialog with the radar firmware file. The wait for
                 // "<84>" shows the upload has begun sending.
                 prompter.fileNames = {radarFirmware("s1.frm")};
                 MainForm->Activate(MainForm->MenuRazovudFirmware);
                 ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 2));
             },
             {"<80>", "<84>", "<81>"}, [](const EmulatorProcess&) { return idle(60000); },
             [=](const EmulatorProcess& sign) {
                 // A clean radar firmware upload ends on "<81>".
                 EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
                 lastBox(MainForm->Texts().FirmFinish);
             }},
            {"radar variable walk", LineOperation::RadarVariables, {}, {},
             [this](const EmulatorProcess& sign) {
                 MainForm->Activate(MainForm->MenuRazovudRadarSettingsRead);
                 // One "<18>" request shows the walk has started.
                 ASSERT_TRUE(waitForCode(sign, QStringLiteral("<18>"), 1));
             },
             {"<18>"}, [](const EmulatorProcess&) { return idle(); },
             [this](const EmulatorProcess&) {
                 ASSERT_FALSE(prompter.shown.empty());
                 // The walk ends with a box whose text holds "MO".
                 EXPECT_TRUE(prompter.texts().last().contains(QStringLiteral("MO")));
             }},
            {"memory dump", LineOperation::MemoryDump, {}, {"--fault", "delay 20 cmd=["},
             [this](const EmulatorProcess& sign) { startDump(sign); }, {"["},
             [](const EmulatorProcess&) { return idle() && !MemoryReadForm->DumpActive; },
             [this](const EmulatorProcess&) {
                 // A whole dump is 1024 bytes and ends with a single box built from the complete
                 // text. The emulator's 20 ms delay on each "[" keeps the dump running while the
                 // checks run.
                 EXPECT_EQ(QFile(dumpPath()).size(), 1024);
                 EXPECT_EQ(prompter.texts(), QStringList{dumpEndText(MemoryReadForm->MemoryDumpComplete)});
             }},
        };
    }
};

TEST_F(LineOwnerEndToEnd, EveryOtherActionIsRefusedAndTheOperationEndsAsInACleanRun)
{
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        // A fresh emulator for each operation, so no codes or faults carry over from the previous
        // one.
        EmulatorProcess sign(op.scenario, op.args);
        ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
        // Every operation but the connection needs the program connected first; the connection
        // makes its own.
        if (op.line != LineOperation::Connection)
            connect(sign);
        // Only codes sent after this point are checked against the operation's own codes, which
        // keeps the connect() traffic out of the check.
        const qsizetype before = received(sign).size();
        op.start(sign);
        ASSERT_EQ(MainForm->Link().LineHolder(), op.line);

        // Each action is refused with one message that names what runs; its control is off.
        const QString busy = MainForm->Link().LineBusyText();
        // An empty busy text would let the box checks below pass on an empty box.
        EXPECT_FALSE(busy.isEmpty());
        for (QObject* control : signActions()) {
            SCOPED_TRACE(control->objectName().toStdString());
            // The control is disabled, but Activate is still called to prove the action itself
            // refuses as well.
            EXPECT_FALSE(enabled(control));
            // Cleared for each control, so texts() holds only the box this activation showed and
            // front() is that box.
            prompter.shown.clear();
            MainForm->Activate(control);
            EXPECT_EQ(prompter.texts(), QStringList{busy});
            EXPECT_EQ(prompter.shown.front().icon, Prompter::Icon::Warning);
        }
        // Every dialog button that talks to the sign, in a window left open (the reads on opening
        // included): refused the same way, and the operation's line stays its own.
        for (const DialogButton& button : DialogButtonsThatTalkToTheSign()) {
            // The memory map's own buttons are not pressed while the memory dump holds the line.
            if (button.memoryMap && op.line == LineOperation::MemoryDump)
                continue;
            SCOPED_TRACE(button.name);
            prompter.shown.clear();
            button.press();
            EXPECT_EQ(prompter.texts(), QStringList{busy});
            // A refused press must not take the line from the running operation.
            EXPECT_EQ(MainForm->Link().LineHolder(), op.line);
        }
        // While a download fills the table, what reads or changes it waits too, saying why.
        if (LineOwner::fillsTable(op.line)) {
            for (QObject* control : tableActions()) {
                SCOPED_TRACE(control->objectName().toStdString());
                EXPECT_FALSE(enabled(control));
                prompter.shown.clear();
                MainForm->Activate(control);
                EXPECT_EQ(prompter.texts(), QStringList{busy});
            }
            prompter.shown.clear();
            // Before any row has arrived the model may have no cell (0, 0); then the double-click
            // check is skipped.
            const QModelIndex cell = MainForm->AdatokGrid->model()->index(0, 0);
            if (cell.isValid()) {
                // The view's signal is emitted directly, as a user's double click would emit it.
                emit MainForm->AdatokGrid->doubleClicked(cell);
                EXPECT_EQ(prompter.texts(), QStringList{busy});
            }
        }
        // Abort shows only where it stops the operation through its interrupted path.
        if (ProgressForm->isVisible()) {
            // Abort is visible exactly for the two downloads and the memory dump; for the other
            // operations, a visible progress window has it hidden.
            EXPECT_EQ(ProgressForm->ButtonAbort->isVisible(),
                      LineOwner::fillsTable(op.line) || op.line == LineOperation::MemoryDump);
        }

        // Closing the window: a firmware upload asks first, a download asks about its rows, both
        // with No the default; the rest close as before.
        prompter.shown.clear();
        const bool firmware = LineOwner::writesFirmware(op.line);
        const bool rows = LineOwner::fillsTable(op.line);
        // Closing is allowed at once only when the operation neither writes firmware nor fills the
        // table. A firmware upload or a download makes FormCloseQuery return false after its
        // question.
        EXPECT_EQ(MainForm->FormCloseQuery(), !firmware && !rows);
        if (firmware)
            EXPECT_EQ(prompter.defaultOf(MainForm->Texts().FirmwareUploadCloseConfirm), Prompter::Default::No);
        else if (rows)
            EXPECT_EQ(prompter.defaultOf(MainForm->Texts().NoSave), Prompter::Default::No);
        else
            EXPECT_TRUE(prompter.shown.empty());
        // Cleared so the close questions do not count among the boxes that expectCleanEnd checks.
        prompter.shown.clear();

        // The refused actions and the declined close must leave the operation to end just as a
        // clean run does.
        ASSERT_TRUE(op.ended(sign));
        op.expectCleanEnd(sign);
        // Any code outside ownCodes would mean a refused action still reached the sign.
        for (const QString& code : received(sign).mid(before))
            EXPECT_TRUE(op.ownCodes.contains(code)) << code.toStdString();
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        // Once the line is free again, every sign and table action is enabled again.
        for (QObject* control : signActions())
            EXPECT_TRUE(enabled(control)) << control->objectName().toStdString();
        for (QObject* control : tableActions())
            EXPECT_TRUE(enabled(control)) << control->objectName().toStdString();
        // Forms and prompter state are reset so the next operation starts as a new run.
        FreeAllForms();
        prompter.shown.clear();
        prompter.fileNames.clear();
    }
}

// Covers only the operations whose Abort is visible. Each case is stopped by Abort while it runs,
// then checked for its interrupted end.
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
        // The dump's 20 ms delay per request and the download's waits above leave time for the
        // click to land mid-operation.
        ProgressForm->ButtonAbort->click();
        if (c.line == LineOperation::MemoryDump) {
            ASSERT_TRUE(idle());
            EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
            EXPECT_FALSE(ProgressForm->isVisible());
            EXPECT_EQ(prompter.texts(), QStringList{dumpEndText(MainForm->Texts().MemoryDumpAborted)});
            EXPECT_FALSE(MemoryReadForm->DumpActive);
            // The dump's file is released once the dump stops.
            EXPECT_FALSE(MemoryReadForm->DumpFile);
            const qint64 size = QFile(dumpPath()).size();
            EXPECT_GT(size, 0);
            EXPECT_LT(size, 1024);
            // The partial file holds only whole 16-byte pieces, between none and the full 1024
            // bytes.
            EXPECT_EQ(size % 16, 0);
        } else {
            // Downloads keep the rows that came, including those of the last reply in flight.
            expectDownloadInterrupted(c.line);
            expectLastReplyKept(sign, c.line);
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
             // This case closes the window once blocks are arriving, so records have come.
             connect(sign);
             startCollectorDownload(sign);
         },
         {}},
        {"radar download, its header awaited", LineOperation::RadarDownload, awaitingHeader, {"L"}},
        {"radar download, the radar's paging asked first", LineOperation::RadarDownload,
         [this](EmulatorProcess& sign) {
             // Pressed right after connecting: the download asks the radar's paging itself.
             startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
             // Waits up to 20 s until ParancsTimer runs and TimeOut does not, before Download is
             // pressed.
             ASSERT_TRUE(QTest::qWaitFor(
                 [] { return MainForm->ParancsTimer.Enabled() && !MainForm->TimeOut.Enabled(); }, 20000));
             prompter.shown.clear();
             MainForm->DatePicker->setDate(QDate(2026, 1, 1));
             // The "<0E>" answer is held back 1500 ms once, so the close comes while the radar's
             // paging is awaited.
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
        // Unlike the other tests, no extra fault arguments are given; the cases that need one send
        // it through sendControl.
        EmulatorProcess sign(c.line == LineOperation::RadarDownload ? radarScenario() : collectorScenario());
        ASSERT_TRUE(sign.isReady());
        c.start(sign);
        ASSERT_EQ(MainForm->Link().LineHolder(), c.line);
        ASSERT_TRUE(ProgressForm->isVisible());
        // The close box, not the operation's own Close().
        ProgressForm->close();
        // A case that lists what was asked before records is one closed before any record came. An
        // empty list means records had arrived.
        const bool recordsCame = c.askedBeforeRecords.isEmpty();
        expectDownloadInterrupted(c.line, recordsCame);
        if (recordsCame)
            expectLastReplyKept(sign, c.line);
        if (!recordsCame) {
            // Nothing asked after the close: no block, no page.
            const QStringList asked = received(sign);
            // The last codes the sign received are exactly the listed ones; for a header awaited,
            // that is the single "L".
            EXPECT_EQ(asked.mid(asked.size() - c.askedBeforeRecords.size()), c.askedBeforeRecords)
                << asked.join(' ').toStdString();
            // No block or page request followed, so the close stopped the download before its
            // records were asked for.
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
        // Each fault silences one command's answer once, so the operation waits until its own
        // timeout ends it.
        EmulatorProcess sign(c.scenario, {"--fault", c.fault});
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        if (c.line == LineOperation::CollectorDownload) {
            // No wait for progress here: the silenced answer never comes.
            MainForm->Activate(MainForm->ButtonDownload);
        } else if (c.line == LineOperation::RadarVariables) {
            MainForm->Activate(MainForm->MenuRazovudRadarSettingsRead);
        } else {
            prompter.fileNames = {dumpPath()};
            MemoryReadForm->ButtonMDumpClick();
        }
        ASSERT_EQ(MainForm->Link().LineHolder(), c.line);
        // idle() waits out the operation's timeout. Afterwards the line must be free, the progress
        // window hidden and exactly one box shown.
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
        // Despite the strays, each operation ends exactly as in a clean run, so no stray frame
        // changes what it receives.
        ASSERT_TRUE(op.ended(sign));
        op.expectCleanEnd(sign);
        for (const QString& code : received(sign).mid(before))
            EXPECT_TRUE(op.ownCodes.contains(code)) << code.toStdString();
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        // FAULT lines in the emulator's log show the strays were really sent, so the clean end
        // above is not vacuous.
        EXPECT_FALSE(sign.logLines(QStringLiteral("FAULT")).isEmpty());
        FreeAllForms();
        prompter.shown.clear();
        prompter.fileNames.clear();
    }
}

} // namespace

namespace {

TEST_F(LineOwnerEndToEnd, StoppingTheRowsBeingBuiltSaysWhatTheTableHolds)
{
    const struct
    {
        const char* name;
        std::function<void()> stop;
    } cases[] = {
        {"Abort", [] { ProgressForm->ButtonAbort->click(); }},
        {"the window closed", [] { ProgressForm->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign(radarScenario());
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        // Stopped as soon as the "Data processing" window takes input.
        QTimer watch;
        // A zero interval runs the check on each pass of the event loop, so the stop comes on the
        // first pass that shows the fill caption while data is being processed.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!MainForm->Statistics().State().ProcessingData ||
                ProgressForm->Caption() != ProgressForm->ProgressFormFillCaption)
                return;
            // Stopped before c.stop() so the stop runs once, even if the event loop turns again
            // while it is handled.
            watch.stop();
            c.stop();
        });
        watch.start();
        startRadarDownload(sign);
        ASSERT_TRUE(idle());
        // A timer still active means the stop condition was never met, and the checks below would
        // prove nothing.
        ASSERT_FALSE(watch.isActive()) << "the rows were never being built";

        const std::vector<MeasurementRecord>& unbuilt = MainForm->Statistics().State().DataRecords;
        ASSERT_FALSE(unbuilt.empty());
        // DataRecords keeps the records not yet built, so the rows built are the total less that
        // remainder. With 120 of 300 left, 180 rows are expected.
        const int built = RadarRecords - static_cast<int>(unbuilt.size());
        EXPECT_EQ(rows(), built);
        // The box gives the built count, the total, the unbuilt count and the first unbuilt
        // record's time as the grid shows it.
        EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts()
                                                    .RowProcessingStopped.arg(built)
                                                    .arg(RadarRecords)
                                                    .arg(unbuilt.size())
                                                    .arg(MainForm->GridView().GridDateTimeText(unbuilt.front().Time))});
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusProcessingStopped);
        EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        FreeAllForms();
        prompter.shown.clear();
    }
}

TEST_F(LineOwnerEndToEnd, TheMemoryMapStopsItsDumpAndEveryEndSaysWhatTheFileHolds)
{
    const struct
    {
        const char* name;
        QStringList args;
        // What happens once the dump has read a few blocks.
        std::function<void(EmulatorProcess&)> meanwhile;
        std::function<QString()> lead;
        std::function<QString()> status;
        bool whole;
    } cases[] = {
        {"to its end", {}, [](EmulatorProcess&) {}, [] { return MemoryReadForm->MemoryDumpComplete; },
         [] { return MainForm->Texts().StatusFinish; }, true},
        {"stopped in the memory map", {"--fault", "delay 20 cmd=["},
         [](EmulatorProcess&) {
             // The window is modal while it dumps: its own button stops the dump.
             ASSERT_EQ(MemoryReadForm->ButtonMDump->text(), MemoryReadForm->StopDumpCaption);
             // While the dump runs, its button is enabled and serves as Stop, and Read is
             // disabled.
             ASSERT_TRUE(MemoryReadForm->ButtonMDump->isEnabled());
             EXPECT_FALSE(MemoryReadForm->ButtonRead->isEnabled());
             MemoryReadForm->ButtonMDump->click();
         },
         [] { return MainForm->Texts().MemoryDumpAborted; }, [] { return MainForm->Texts().StatusFinish; }, false},
        {"no answer", {"--fault", "delay 20 cmd=["},
         [](EmulatorProcess& sign) { ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=0x5B"))); },
         [] { return MemoryReadForm->MemoryDumpNoAnswer; }, [] { return MainForm->Texts().StatusTimeout; }, false},
        {"the line lost", {"--fault", "delay 20 cmd=["},
         [](EmulatorProcess& sign) { ASSERT_TRUE(sign.sendControl(QStringLiteral("fault hangup cmd=0x5B"))); },
         [] { return MemoryReadForm->MemoryDumpNoAnswer; }, [] { return MainForm->Texts().StatusTimeout; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign({}, c.args);
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        // The memory map is shown application-modal, so only its own button can stop the dump.
        // idle() lets it finish its reads on opening before the boxes are cleared.
        MemoryReadForm->setWindowModality(Qt::ApplicationModal);
        MemoryReadForm->show();
        ASSERT_TRUE(idle());
        prompter.shown.clear();
        prompter.fileNames = {dumpPath()};
        MemoryReadForm->ButtonMDump->click();
        // Four "[" requests mean a few blocks are in the file before the case's action.
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("["), 4));
        c.meanwhile(sign);
        // Waits up to 10 s for the dump to end by itself or through the case's action.
        ASSERT_TRUE(QTest::qWaitFor([] { return !MemoryReadForm->DumpActive; }, 10000));
        ASSERT_TRUE(idle());

        const qint64 size = QFile(dumpPath()).size();
        // Only the run to its end has all 1024 bytes; every stopped run leaves a partial,
        // non-empty file.
        if (c.whole) {
            EXPECT_EQ(size, 1024);
        } else {
            EXPECT_GT(size, 0);
            EXPECT_LT(size, 1024);
        }
        EXPECT_EQ(prompter.texts(), QStringList{dumpEndText(c.lead())});
        EXPECT_EQ(MainForm->StatusText(), c.status());
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_FALSE(ProgressForm->isVisible());
        // Once the dump ends, its button shows the dump caption again and Read is enabled again.
        EXPECT_EQ(MemoryReadForm->ButtonMDump->text(), MemoryReadForm->DumpCaption);
        EXPECT_TRUE(MemoryReadForm->ButtonRead->isEnabled());
        MemoryReadForm->hide();
        FreeAllForms();
        prompter.shown.clear();
        // The file is removed so the next case starts without it, and a stale file cannot pass its
        // size checks.
        QFile::remove(dumpPath());
    }
}

} // namespace
