// The firmware uploads and the radar's reset cut short by the user against the
// emulator: closing the progress window or the program asks first (No the default),
// a confirmed stop says where the sign is left, and a controller left in its
// bootloader is found again without a restart of the program.
#include "link/ControllerLink.h"
#include "link/LineOperation.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarVariableWalk.h"
#include "support/LongOperations.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

using Upload = LineOperation;

// Fixture for stopping long operations: it starts an upload or the radar reset against the
// emulator, works out the box a stop should show, and clears the prompter between the cases each
// test loops over.
class UploadStopEndToEnd : public LongOperations
{
protected:
    // Drives the chosen upload far enough that a stop has something to cut short. For the
    // controller that means four boot pages taken by the emulator. For the radar it means the
    // "<84>" command received twice with the radar boot state at 2.
    void startUpload(const EmulatorProcess& sign, Upload upload)
    {
        if (upload == Upload::ControllerFirmware) {
            offerControllerFirmware();
            MainForm->Activate(MainForm->MenuFirmUpdate);
            ASSERT_TRUE(waitForBootPages(sign, 4));
        } else {
            // The radar upload asks for its file, so the name is queued in the prompter before the
            // menu item fires.
            prompter.fileNames = {radarFirmware("s1.frm")};
            MainForm->Activate(MainForm->MenuRazovudFirmware);
            ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 2));
            ASSERT_EQ(MainForm->Firmware().RadarBootState, 2);
        }
        // Checking that the link is held by this very upload means the test acts while the upload,
        // and nothing else, owns the line.
        ASSERT_EQ(MainForm->Link().LineHolder(), upload);
    }

    // The reset of the radar's settings; the emulator's delay keeps it running while the test acts.
    void startResetWalk(const EmulatorProcess& sign)
    {
        // The reset asks for confirmation before it starts; this true answer lets it run.
        prompter.answers = {true};
        MainForm->Activate(MainForm->MenuRazovudRadarSettings);
        // Waits for the first "<17>" command, which shows the walk has reached the sign.
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("<17>"), 1));
        ASSERT_TRUE(MainForm->RadarVariables().ResetWalkRunning());
    }

    // The box of a stop at this moment: the pages the upload has had accepted so far.
    static QString stoppedText(Upload upload)
    {
        // The controller's count is the total minus the pages left. For example, with 10 pages and
        // 6 left the box would say 4 of 10.
        if (upload == Upload::ControllerFirmware)
            return MainForm->Texts()
                .ControllerUploadStopped.arg(FirmwarePages - MainForm->Firmware().FirmwarePagesLeft)
                .arg(FirmwarePages);
        // Radar pages are counted as used pages below the current boot page, and a negative boot
        // page counts none. With s1.frm at boot page 7, pages 0 to 5 give 6 of 8, since 41 and 127
        // are not yet reached.
        int written = 0;
        for (int page = 0; page < std::max(MainForm->Firmware().RadarBootPage, 0); ++page)
            written += MainForm->RadarUpload().IsRadarPageUsed(page) ? 1 : 0;
        // s1.frm holds pages 0 to 5, 41 and 127.
        return MainForm->Texts().RadarUploadStopped.arg(written).arg(8);
    }

    // Bounded wait until the box with this text has been shown.
    bool boxShown(const QString& text, int timeoutMs = 60000)
    {
        // qWaitFor keeps processing events while it polls. The 60-second default covers a whole
        // upload running to its end.
        return QTest::qWaitFor([&] { return prompter.texts().contains(text); }, timeoutMs);
    }

    // Without clearing them, queued answers or file names from one case would answer the questions
    // of the next.
    void nextCase()
    {
        FreeAllForms();
        prompter.shown.clear();
        prompter.answers.clear();
        prompter.fileNames.clear();
    }
};

// Each case closes the progress window mid-upload and answers the stop question either No or Yes.
TEST_F(UploadStopEndToEnd, ClosingTheProgressWindowAsksAndAConfirmedStopSaysWhereTheSignIsLeft)
{
    const struct
    {
        const char* name;
        Upload upload;
        bool stop;
    } cases[] = {
        {"controller, No", Upload::ControllerFirmware, false},
        {"controller, Yes", Upload::ControllerFirmware, true},
        {"radar, No", Upload::RadarFirmware, false},
        {"radar, Yes", Upload::RadarFirmware, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign;
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        startUpload(sign, c.upload);
        // Both the expected stop box and the page count are taken just before the close, so they
        // describe where the upload stood when it was stopped.
        const QString stopped = stoppedText(c.upload);
        const int pagesAtStop = bootPages(sign);
        // After this clear, texts() holds only the boxes shown from the close on.
        prompter.shown.clear();
        prompter.answers = {c.stop};

        // The close box, not the operation's own Close().
        ProgressForm->close();
        // Stopping is never the preselected answer.
        EXPECT_EQ(prompter.defaultOf(MainForm->Texts().FirmwareUploadStopConfirm), Prompter::Default::No);
        if (!c.stop) {
            // The upload goes on, in its window, to its clean end.
            EXPECT_TRUE(ProgressForm->isVisible());
            EXPECT_EQ(MainForm->Link().LineHolder(), c.upload);
            ASSERT_TRUE(boxShown(MainForm->Texts().FirmFinish));
            ASSERT_TRUE(idle(60000));
            EXPECT_EQ(prompter.texts(),
                      (QStringList{MainForm->Texts().FirmwareUploadStopConfirm, MainForm->Texts().FirmFinish}));
            // On a finished controller upload the emulator holds every page. On a finished radar
            // upload the last command it received is "<81>".
            if (c.upload == Upload::ControllerFirmware)
                EXPECT_EQ(bootPages(sign), FirmwarePages);
            else
                EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
            EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
        } else {
            ASSERT_TRUE(idle());
            EXPECT_EQ(prompter.texts(), (QStringList{MainForm->Texts().FirmwareUploadStopConfirm, stopped}));
            EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusError);
            EXPECT_FALSE(ProgressForm->isVisible());
            EXPECT_FALSE(MainForm->RadarTimer.Enabled());
            // Nothing more goes to the sign.
            const qsizetype sent = received(sign).size();
            // Waits 600 ms and then checks that the count of commands received has not grown.
            QTest::qWait(600);
            EXPECT_EQ(received(sign).size(), sent);
            // A page already on the line when the box was answered may still land; none after it.
            EXPECT_LE(bootPages(sign), pagesAtStop + 1);
            if (c.upload == Upload::ControllerFirmware)
                EXPECT_TRUE(MainForm->Firmware().ControllerInBootloader);
            else
                EXPECT_FALSE(received(sign).contains(QStringLiteral("<81>")));
        }
        // Whether the upload finished or was stopped, the line is free again and the update menu
        // can be used.
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_TRUE(MainForm->MenuFirmUpdate->isEnabled());
        nextCase();
    }
}

// A controller stopped in its bootloader gets its firmware back on the next request. That request
// is either an identification read or a firmware update, and no program restart comes between.
TEST_F(UploadStopEndToEnd, AControllerLeftInItsBootloaderIsFoundAgainByTheNextRequest)
{
    const struct
    {
        const char* name;
        // A pointer to the menu action, so one loop can fire a different menu item for each case.
        QAction* TMainForm::*action;
        std::vector<QString MainFormTexts::*> boxes; // from the request on
    } cases[] = {
        // As at a connection to a controller without firmware: asked, then a file picked.
        {"identification", &TMainForm::MenuIdentRead, {&MainFormTexts::FirmWait, &MainFormTexts::FirmFinish}},
        // The update's own file goes up at once.
        {"firmware update", &TMainForm::MenuFirmUpdate, {&MainFormTexts::FirmFinish}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign;
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        startUpload(sign, Upload::ControllerFirmware);
        // Answering Yes stops the upload and leaves the controller in its bootloader.
        prompter.answers = {true};
        ProgressForm->close();
        ASSERT_TRUE(idle());
        ASSERT_EQ(MainForm->Link().LineHolder(), LineOperation::None);

        prompter.shown.clear();
        // The identification path asks before uploading, and this Yes lets it go on. The update
        // path asks nothing, so the answer stays unused.
        prompter.answers = {true};
        offerControllerFirmware();
        MainForm->Activate(MainForm->*c.action);
        ASSERT_TRUE(boxShown(MainForm->Texts().FirmFinish)) << prompter.texts().join('|').toStdString();
        ASSERT_TRUE(idle(60000));
        QStringList expected;
        for (QString MainFormTexts::*box : c.boxes)
            expected << MainForm->Texts().*box;
        EXPECT_EQ(prompter.texts(), expected);
        // The emulator's last BOOT log line reports a complete upload of every page.
        EXPECT_EQ(sign.logLines(QStringLiteral("BOOT")).last().rest, QStringLiteral("complete pages=%1").arg(FirmwarePages));
        EXPECT_FALSE(MainForm->Firmware().ControllerInBootloader);
        EXPECT_EQ(MainForm->Link().LineHolder(), LineOperation::None);
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);

        // The controller's firmware answers again.
        prompter.shown.clear();
        // Counts the identification requests so far, so the wait below is for exactly one more.
        const qsizetype identifications = received(sign).count(QStringLiteral("N"));
        MainForm->Activate(MainForm->MenuIdentRead);
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("N"), static_cast<int>(identifications) + 1));
        ASSERT_TRUE(idle());
        // No timeout in the log means the controller answered from its firmware, not from its
        // bootloader.
        EXPECT_FALSE(log().contains(QStringLiteral("Communication timeout")));
        nextCase();
    }
}

// With an operation running, closing the program asks that operation's question first. It asks
// about unsaved rows only after a Yes to the first question.
TEST_F(UploadStopEndToEnd, ClosingTheProgramAsksEveryQuestionItOwes)
{
    QString MainFormTexts::*const firmware = &MainFormTexts::FirmwareUploadCloseConfirm;
    QString MainFormTexts::*const reset = &MainFormTexts::RadarResetCloseConfirm;
    QString MainFormTexts::*const rows = &MainFormTexts::NoSave;
    const struct
    {
        const char* name;
        LineOperation running;
        bool unsavedRows;
        std::deque<bool> answers;
        std::vector<QString MainFormTexts::*> asked;
        bool closes;
    } cases[] = {
        {"controller upload, unsaved rows, Yes then No", LineOperation::ControllerFirmware, true, {true, false},
         {firmware, rows}, false},
        {"controller upload, unsaved rows, Yes to both", LineOperation::ControllerFirmware, true, {true, true},
         {firmware, rows}, true},
        {"controller upload, No", LineOperation::ControllerFirmware, true, {false}, {firmware}, false},
        {"radar upload, unsaved rows, Yes then No", LineOperation::RadarFirmware, true, {true, false},
         {firmware, rows}, false},
        {"radar reset, No", LineOperation::RadarVariables, false, {false}, {reset}, false},
        {"radar reset, unsaved rows, Yes then No", LineOperation::RadarVariables, true, {true, false},
         {reset, rows}, false},
        {"radar reset, Yes", LineOperation::RadarVariables, false, {true}, {reset}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool walk = c.running == LineOperation::RadarVariables;
        // For the reset walk the emulator delays each 0x17 command by 150 ms, which keeps the walk
        // running while the close is asked.
        EmulatorProcess sign({}, walk ? QStringList{"--fault", "delay 150 cmd=0x17"} : QStringList{});
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        if (walk)
            startResetWalk(sign);
        else
            startUpload(sign, c.running);
        // Marking the rows unsaved makes the close ask the NoSave question as well.
        MainForm->Statistics().State().UnsavedData = c.unsavedRows;
        prompter.shown.clear();
        // Answers are used in order. With {true, false} the operation's question gets Yes and the
        // rows question gets No, so the close is refused. A single false stops after the first
        // question.
        prompter.answers = c.answers;

        EXPECT_EQ(MainForm->FormCloseQuery(), c.closes);
        QStringList asked;
        for (QString MainFormTexts::*question : c.asked) {
            asked << MainForm->Texts().*question;
            EXPECT_EQ(prompter.defaultOf(asked.last()), Prompter::Default::No) << asked.last().toStdString();
        }
        EXPECT_EQ(prompter.texts(), asked);
        // Asking changed nothing: the operation runs to its end.
        EXPECT_EQ(MainForm->Link().LineHolder(), c.running);
        // Waiting for the operation's own success box and then for idle means the next case starts
        // with the line free.
        ASSERT_TRUE(boxShown(walk ? MainForm->Texts().RazovudVarSetOk : MainForm->Texts().FirmFinish));
        ASSERT_TRUE(idle(60000));
        nextCase();
    }
}

} // namespace
