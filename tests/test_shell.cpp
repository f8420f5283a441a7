/*
 * Tests the program's shell windows: the info popup, the splash (logon) window, the About window
 * and the progress window. The ShellWindows fixture writes a language file, and optionally a
 * settings file, into a folder of its own. It then installs a hook that records each default unit
 * the splash applies, and creates every form; TearDown frees the forms and clears the hook. Most
 * tests drive the forms through the global pointers CreateAllForms sets, then read back
 * visibility, texts, timers and positions. ProgressLayouts instead builds one progress form on its
 * own and checks every layout against a table.
 */
#include "app/Forms.h"
#include "link/ControllerLink.h"
#include "app/MainForm.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/SignState.h"
#include "service/FirmwareUploadState.h"
#include "shell/AboutForm.h"
#include "shell/LogonForm.h"
#include "shell/MessageForm.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// The windows of a program started in a folder of the test's own, with the
// language file and settings the test writes.
class ShellWindows : public ::testing::Test
{
protected:
    // Frees the forms, then clears the hook, because the hook's lambda captures this fixture and
    // must not be called once the fixture is gone.
    void TearDown() override
    {
        FreeAllForms();
        TLogonForm::SetCommonFormUnit = nullptr;
    }

    // Lang.ini is always written, but rizu.ini only when text is given. The hook is set before
    // CreateAllForms because a unit can be applied during creation itself, as
    // WithoutTheSplashTheUnitIsAppliedAtOnce expects.
    void start(const QByteArray& langIni = "[Lang]\r\nLang=En\r\n", const QByteArray& rizuIni = {})
    {
        folder.write(QStringLiteral("Lang.ini"), langIni);
        if (!rizuIni.isEmpty())
            folder.write(QStringLiteral("rizu.ini"), rizuIni);
        TLogonForm::SetCommonFormUnit = [this](int index) { unitsApplied.push_back(index); };
        CreateAllForms();
    }

    // The program folder whose Lang.ini and rizu.ini start writes before the forms are created.
    TestProgramFolder folder{TestProgramFolder::Lang::None};
    FakePrompter prompter;
    // Every index the hook received, in order; tests expect it empty or equal to a one-element
    // vector.
    std::vector<int> unitsApplied;
};

TEST_F(ShellWindows, PopupHidesFifteenHundredMillisecondsAfterItFirstAppeared)
{
    start();
    VclTimer& timer = MessageForm->MessageTimer;
    EXPECT_FALSE(MessageForm->isVisible());
    // The interval is 1500 ms even before the first popup, and the timer stays off until a popup
    // is shown.
    EXPECT_EQ(timer.Interval(), 1500);
    EXPECT_FALSE(timer.Enabled());

    MainForm->ShowInfoPopup(QStringLiteral("Ready"));
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_EQ(MessageForm->LabelMessage->text(), QStringLiteral("Ready"));
    EXPECT_EQ(MessageForm->pos(), QPoint(0, 0));
    EXPECT_TRUE(MessageForm->windowTitle().isEmpty());
    ASSERT_TRUE(timer.isCounting());
    QElapsedTimer sinceFirst;
    sinceFirst.start();

    // A second exchange completes while it shows: new text, same countdown.
    QTest::qWait(200);
    // Measured just before the second call, so the bound below is the most the first countdown can
    // have left. For example, after 200 ms it allows at most 1500 - 200 + 5 = 1305 ms, the 5 ms
    // allowing for timer granularity.
    const qint64 waited = sinceFirst.elapsed();
    MainForm->ShowInfoPopup(QStringLiteral("Second"));
    EXPECT_EQ(MessageForm->LabelMessage->text(), QStringLiteral("Second"));
    // A restarted countdown would have its whole 1500 ms again (unless a loaded machine let it run out).
    if (timer.isCounting()) {
        EXPECT_LE(timer.remainingTime(), 1500 - waited + 5);
    }

    // Waits up to 5 s for the timer's own expiry to hide the popup; the timer must then be off
    // again.
    EXPECT_TRUE(QTest::qWaitFor([] { return !MessageForm->isVisible(); }, 5000));
    EXPECT_FALSE(timer.Enabled());

    // Shown again after it hid: a countdown of its own.
    MainForm->ShowInfoPopup(QStringLiteral("Third"));
    EXPECT_TRUE(MessageForm->isVisible());
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(timer.isCounting());
    // The handler is called directly, which hides the popup at once and disables the timer, just
    // as the real expiry did above.
    MessageForm->MessageTimerTimer();
    EXPECT_FALSE(MessageForm->isVisible());
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(ShellWindows, SplashShowsForItsTimeThenAppliesTheDefaultUnit)
{
    struct Case
    {
        const char* defUnit;
        int expectedIndex;
    };
    // DefUnit 0 and 1 are expected to come through as the same index, while 7, neither of those,
    // is expected to give 1.
    for (const Case c : {Case{"0", 0}, Case{"1", 1}, Case{"7", 1}}) {
        SCOPED_TRACE(c.defUnit);
        // Cleared for each case because every start appends to the same vector.
        unitsApplied.clear();
        start("[Lang]\r\nLang=En\r\n[En]\r\nDefUnit=" + QByteArray(c.defUnit) + "\r\n");
        EXPECT_TRUE(LogonForm->isVisible());
        EXPECT_TRUE(LogonForm->LogonTimer.Enabled());
        EXPECT_EQ(LogonForm->LogonTimer.Interval(), 1500);
        // The product version string; the same text is expected in the About window and in the
        // feedback mail.
        EXPECT_EQ(LogonForm->VersionLabel->text(), QStringLiteral("5.137.1.1"));
        // Nothing is applied while the splash is still up; the unit waits for the splash timer.
        EXPECT_TRUE(unitsApplied.empty());

        // Firing the splash timer by hand hides the splash, stops the timer and applies exactly
        // one unit.
        LogonForm->LogonTimerTimer();
        EXPECT_FALSE(LogonForm->isVisible());
        EXPECT_FALSE(LogonForm->LogonTimer.Enabled());
        EXPECT_EQ(unitsApplied, std::vector<int>{c.expectedIndex});
        // Freed at the end of each case so the next start creates the forms afresh from its own
        // Lang.ini.
        FreeAllForms();
    }
}

TEST_F(ShellWindows, WithoutTheSplashTheUnitIsAppliedAtOnce)
{
    // Logonscreen=0 in rizu.ini skips the splash, so the default unit is applied during
    // CreateAllForms itself.
    start("[Lang]\r\nLang=En\r\n[En]\r\nDefUnit=1\r\n", "[Form]\r\nLogonscreen=0\r\n");
    EXPECT_FALSE(LogonForm->isVisible());
    EXPECT_FALSE(LogonForm->LogonTimer.Enabled());
    EXPECT_EQ(unitsApplied, std::vector<int>{1});
}

TEST_F(ShellWindows, SplashLeavesTheUnitOfASignThatAlreadyAnswered)
{
    start("[Lang]\r\nLang=En\r\n[En]\r\nDefUnit=1\r\n");
    // Once the sign has sent its general parameters, the splash's expiry must not replace its unit
    // with the default.
    MainForm->Sign().GeneralParamsReceived = true;
    LogonForm->LogonTimerTimer();
    EXPECT_FALSE(LogonForm->isVisible());
    EXPECT_TRUE(unitsApplied.empty());
}

TEST_F(ShellWindows, SplashAndAboutShowTheLanguagesPictureAndTheVersion)
{
    struct Case
    {
        const char* language;
        int pictureId;
    };
    // Only the exact spelling Hu selects picture 1001; lower-case hu gets 1000, like En.
    for (const Case c : {Case{"Hu", 1001}, Case{"hu", 1000}, Case{"En", 1000}}) {
        SCOPED_TRACE(c.language);
        start("[Lang]\r\nLang=" + QByteArray(c.language) + "\r\n[" + c.language +
              "]\r\nAboutFormCaption=About it\r\n");
        // The expected image is read straight from the resource; a null image would make every
        // later comparison meaningless.
        const QImage expected(QStringLiteral(":/pictures/%1").arg(c.pictureId));
        ASSERT_FALSE(expected.isNull());
        for (TForm* window : std::initializer_list<TForm*>{LogonForm, AboutForm}) {
            // Both forms have ImageEn and VersionLabel but are of different types, so each control
            // is picked by comparing the pointer.
            QLabel* picture = window == LogonForm ? LogonForm->ImageEn : AboutForm->ImageEn;
            QLabel* version = window == LogonForm ? LogonForm->VersionLabel : AboutForm->VersionLabel;
            // The expected image is converted to the label pixmap's own format, so that pixels are
            // compared rather than storage formats.
            EXPECT_EQ(picture->pixmap().toImage(), expected.convertToFormat(picture->pixmap().toImage().format()));
            EXPECT_EQ(picture->size(), QSize(639, 492));
            EXPECT_EQ(version->text(), QStringLiteral("5.137.1.1"));
            // Only the picture and the version label are seen.
            EXPECT_EQ(window->mask(), QRegion(picture->geometry().intersected(window->rect())) +
                                          QRegion(version->geometry()));
        }
        EXPECT_EQ(AboutForm->windowTitle(), QStringLiteral("About it"));
        EXPECT_FALSE(AboutForm->HyperLink1->isVisibleTo(AboutForm));
        FreeAllForms();
    }
}

TEST_F(ShellWindows, AboutOpensCentredOnTheMainWindowAndAClickOnThePictureClosesIt)
{
    start();
    MainForm->setGeometry(100, 80, 900, 700);
    MainForm->show();
    // The menu action opens About without making it modal.
    MainForm->MenuAbout->trigger();
    ASSERT_TRUE(AboutForm->isVisible());
    EXPECT_FALSE(AboutForm->isModal());
    const QRect main = MainForm->frameGeometry();
    // Centred using the main window's frame and a fixed 651 by 498 size, with integer halves. For
    // example, a 900 by 700 frame at (100, 80) gives (100 + 450 - 325, 80 + 350 - 249) = (225,
    // 181).
    EXPECT_EQ(AboutForm->pos(), QPoint(main.left() + main.width() / 2 - 651 / 2, main.top() + main.height() / 2 - 498 / 2));

    // A click on the picture, not a button, closes the window.
    QTest::mouseClick(AboutForm->ImageEn, Qt::LeftButton);
    EXPECT_FALSE(AboutForm->isVisible());
}

TEST_F(ShellWindows, ProgressWindowStartsVisibleInTheSearchLayoutWithDefaultTexts)
{
    start();
    // CreateAllForms leaves the progress window shown in its search layout, where only the search
    // and moment labels are visible.
    EXPECT_TRUE(ProgressForm->isVisible());
    EXPECT_EQ(ProgressForm->windowTitle(), QStringLiteral("Download"));
    for (QWidget* shown : {ProgressForm->LabelSearchDevice, ProgressForm->LabelMoment})
        EXPECT_TRUE(shown->isVisibleTo(ProgressForm)) << shown->objectName().toStdString();
    for (QWidget* hidden : {(QWidget*)ProgressForm->LabelProgress, (QWidget*)ProgressForm->ProgressBar,
                            (QWidget*)ProgressForm->ButtonAbort, (QWidget*)ProgressForm->LabelProgSearch,
                            (QWidget*)ProgressForm->LabelFirmUpdate, (QWidget*)ProgressForm->PageCaption,
                            (QWidget*)ProgressForm->LabelSumm})
        EXPECT_FALSE(hidden->isVisibleTo(ProgressForm)) << hidden->objectName().toStdString();
    EXPECT_TRUE(ProgressForm->PageCaption->text().isEmpty());

    // The defaults when Lang.ini names only the language; the last three labels keep their object
    // names as their text.
    const std::pair<QString, QString> texts[] = {
        {ProgressForm->ProgressFormCaption, QStringLiteral("Bluetooth Data Transfer")},
        {ProgressForm->ProgressFormSummCaption, QStringLiteral("Data recalculation")},
        {ProgressForm->ProgressFormFillCaption, QStringLiteral("Data processing")},
        {ProgressForm->ProgressFormSaveCaption, QStringLiteral("Save data")},
        {ProgressForm->SearchDeviceText, QStringLiteral("Searching sign...")},
        {ProgressForm->LabelSearchDevice->text(), QStringLiteral("Searching sign...")},
        {ProgressForm->LabelMoment->text(), QStringLiteral("This may take some moments...")},
        {ProgressForm->LabelFirmUpdate->text(), QStringLiteral("Firmware update...")},
        {ProgressForm->ButtonAbort->text(), QStringLiteral("Abort")},
        {ProgressForm->ProgressFwLabel, QStringLiteral("Please wait for the sign to restart")},
        {ProgressForm->ProgressFwUnitLabel, QStringLiteral("sec")},
        {ProgressForm->LabelProgress->text(), QStringLiteral("LabelProgress")},
        {ProgressForm->LabelSumm->text(), QStringLiteral("LabelSumm")},
        {ProgressForm->LabelProgSearch->text(), QStringLiteral("LabelProgSearch")},
    };
    for (const auto& [actual, expected] : texts)
        EXPECT_EQ(actual, expected);
}

TEST_F(ShellWindows, ProgressTextsComeFromTheLanguageFile)
{
    // The Hu section gives only four keys, so ProgressFormSaveCaption, not among them, keeps its
    // English default. The window title and the stored caption both take ProgressFormCaption, and
    // SearchDeviceText follows the label.
    start("[Lang]\r\nLang=Hu\r\n[Hu]\r\nProgressFormCaption=Adatatvitel\r\n"
          "LabelSearchDevice=Tabla keresese...\r\nButtonAbort=Megszakitas\r\nProgressFwUnitLabel=mp\r\n");
    EXPECT_EQ(ProgressForm->windowTitle(), QStringLiteral("Adatatvitel"));
    EXPECT_EQ(ProgressForm->ProgressFormCaption, QStringLiteral("Adatatvitel"));
    EXPECT_EQ(ProgressForm->LabelSearchDevice->text(), QStringLiteral("Tabla keresese..."));
    EXPECT_EQ(ProgressForm->SearchDeviceText, QStringLiteral("Tabla keresese..."));
    EXPECT_EQ(ProgressForm->ButtonAbort->text(), QStringLiteral("Megszakitas"));
    EXPECT_EQ(ProgressForm->ProgressFwUnitLabel, QStringLiteral("mp"));
    EXPECT_EQ(ProgressForm->ProgressFormSaveCaption, QStringLiteral("Save data"));
}

TEST_F(ShellWindows, AbortStopsTheReplyTimeoutAndLeavesTheWindowOpen)
{
    start();
    ProgressForm->SetLayout(ProgressLayout::RadarDownload);
    // ArmReply makes the link await reply 'x' with its timeout running, so the abort's effect on
    // both can be seen.
    ArmReply('x');
    ProgressForm->ButtonAbort->click();
    // Abort flags the download and cancels the awaited reply, but the window stays open.
    EXPECT_TRUE(MainForm->Statistics().State().AbortDownload);
    EXPECT_EQ(AwaitedReply(), 0);
    EXPECT_FALSE(ReplyTimerRunning());
    EXPECT_TRUE(ProgressForm->isVisible());
}

TEST_F(ShellWindows, ClosingTheProgressWindowEndsOnlyAFirmwareUpload)
{
    // With an upload running, closing ends the upload together with the port search and its reply
    // wait. Without one, the search and its awaited 'w' survive the close.
    for (const bool uploading : {true, false}) {
        SCOPED_TRACE(uploading);
        start();
        MainForm->Firmware().FirmwareUploadActive = uploading;
        MainForm->Connection().PortSearchActive = true;
        // The upload awaits its bootloader's prompt; otherwise the search awaits its reply.
        ArmReply(uploading ? AwaitTag::ControllerBootloader : 'w');
        ProgressForm->show();
        // close() returns true in both cases; the window never refuses to close.
        EXPECT_TRUE(ProgressForm->close());
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_FALSE(MainForm->Firmware().FirmwareUploadActive);
        EXPECT_EQ(MainForm->Connection().PortSearchActive, !uploading);
        EXPECT_EQ(ReplyTimerRunning(), !uploading);
        EXPECT_EQ(AwaitedReply(), uploading ? 0 : 'w');
        FreeAllForms();
    }
}

TEST_F(ShellWindows, EscapeDoesNotCloseTheProgressWindow)
{
    start();
    // Escape leaves the window open.
    QTest::keyClick(ProgressForm, Qt::Key_Escape);
    EXPECT_TRUE(ProgressForm->isVisible());
}

TEST_F(ShellWindows, ProgressWindowResetsItsBarWhenShownAndCentresOnTheMainWindow)
{
    start();
    MainForm->setGeometry(40, 30, 1000, 700);
    // Closed first so that the next show() is a fresh show, which resets the bar and recentres the
    // window.
    ProgressForm->close();
    ProgressForm->ProgressBar->setValue(60);
    ProgressForm->show();
    EXPECT_EQ(ProgressForm->ProgressBar->value(), 0);
    const QRect main = MainForm->frameGeometry();
    const QSize own = ProgressForm->frameGeometry().size();
    // Centred using the progress window's own frame size, not a fixed size as About uses.
    EXPECT_EQ(ProgressForm->pos(),
              QPoint(main.left() + main.width() / 2 - own.width() / 2, main.top() + main.height() / 2 - own.height() / 2));
}

TEST_F(ShellWindows, ProgressWindowTakesTheFocusBackFromTheMainWindow)
{
    start();
    MainForm->show();
    ProgressForm->show();
    // Two rounds show that the window reclaims activation each time, not just once.
    for (int round = 0; round < 2; ++round) {
        MainForm->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([] { return ProgressForm->isActiveWindow(); }, 3000)) << round;
    }

    // A modal dialog blocks it, so the dialog keeps the focus.
    {
        // The modal dialog is destroyed at the end of this block, before the progress window is
        // closed below.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        modal.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return modal.isActiveWindow(); }, 3000));
        // The short wait gives any reclaim attempt time to run before the dialog's activation is
        // checked again.
        QTest::qWait(30);
        EXPECT_TRUE(modal.isActiveWindow());
    }

    // Hidden, it leaves the main window alone.
    ProgressForm->close();
    MainForm->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([] { return MainForm->isActiveWindow(); }, 3000));
    // As above, the wait gives a reclaim time to happen; once hidden, the progress window must not
    // take activation back.
    QTest::qWait(30);
    EXPECT_TRUE(MainForm->isActiveWindow());
}

TEST_F(ShellWindows, TemporaryCaptionKeepsTheSearchCaption)
{
    start();
    // The label already carries a port suffix, which shows that the saved caption is the label's
    // current text, not SearchDeviceText.
    ProgressForm->LabelSearchDevice->setText(QStringLiteral("Searching sign...: ttyUSB0"));
    ProgressForm->ShowTemporaryCaption(QStringLiteral("Radar system information..."));
    // The caption in place before the temporary one is kept in the statistics state.
    EXPECT_EQ(MainForm->Statistics().State().SavedProgressLabel, QStringLiteral("Searching sign...: ttyUSB0"));
    EXPECT_EQ(ProgressForm->LabelSearchDevice->text(), QStringLiteral("Radar system information..."));
    EXPECT_TRUE(ProgressForm->LabelSearchDevice->isVisibleTo(ProgressForm));
    EXPECT_TRUE(ProgressForm->LabelMoment->isVisibleTo(ProgressForm));
    EXPECT_FALSE(ProgressForm->ProgressBar->isVisibleTo(ProgressForm));
}

TEST(ProgressLayouts, EachShowsItsControlsHidesTheNamedOthersAndLeavesTheRest)
{
    // Built alone, without CreateAllForms, so only SetLayout changes its controls.
    TProgressForm form;
    // Letters: P LabelProgress, B ProgressBar, A ButtonAbort, S LabelProgSearch, D LabelSearchDevice,
    // M LabelMoment, F LabelFirmUpdate, C PageCaption, U LabelSumm.
    const std::map<QChar, QWidget*> controls = {
        {'P', form.LabelProgress},   {'B', form.ProgressBar}, {'A', form.ButtonAbort},
        {'S', form.LabelProgSearch}, {'D', form.LabelSearchDevice}, {'M', form.LabelMoment},
        {'F', form.LabelFirmUpdate}, {'C', form.PageCaption}, {'U', form.LabelSumm}};
    struct Case
    {
        ProgressLayout layout;
        const char* name;
        const char* shown;
        const char* hidden; // the rest keep their state
        // Passed to SetLayout. Some layouts take it as the bar maximum (740, 96, 512 and 1023
        // here); others ignore it or set a maximum of their own.
        int barArgument;
        // The expected maximum; none means the 0 to 1000 range set below is left unchanged.
        std::optional<int> barMaximum;
        // The expected value; none means the 7 set below survives, and 0 means the layout resets
        // the bar.
        std::optional<int> barValue;
    };
    const Case cases[] = {
        {ProgressLayout::Search, "search", "DM", "PBASFC", 5, std::nullopt, std::nullopt},
        {ProgressLayout::RadarDownload, "DivoRedu download", "PBAC", "SDMF", 5, 100, std::nullopt},
        {ProgressLayout::CollectorHeader, "collector header", "SA", "PBDMF", 5, std::nullopt, std::nullopt},
        {ProgressLayout::CollectorRecords, "collector records", "PBA", "SDMF", 740, 740, std::nullopt},
        {ProgressLayout::TemporaryInfo, "temporary information", "DM", "PBASF", 5, std::nullopt, std::nullopt},
        {ProgressLayout::DataProcessing, "data processing", "UB", "CPDM", 96, 96, std::nullopt},
        {ProgressLayout::ControllerFirmware, "controller firmware", "BF", "PASDM", 512, 512, 0},
        {ProgressLayout::RadarFirmware, "radar firmware", "BF", "PASDM", 5, 127, 0},
        {ProgressLayout::RadarErase, "radar erase", "M", "PBASDFC", 5, 100, std::nullopt},
        {ProgressLayout::RestartWait, "restart wait", "D", "PBSMF", 5, std::nullopt, std::nullopt},
        {ProgressLayout::MemoryDump, "memory dump", "PBA", "SDMF", 1023, 1023, 0},
    };
    for (const Case& c : cases) {
        const QString shown = QString::fromLatin1(c.shown);
        const QString hidden = QString::fromLatin1(c.hidden);
        // Each layout runs once from all controls shown and once from all hidden, so controls a
        // layout leaves alone reveal their earlier state.
        for (const bool before : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (before ? ", all shown before" : ", all hidden before"));
            for (const auto& [letter, control] : controls)
                control->setVisible(before);
            // A range and value that none of the table's layouts sets, so any change SetLayout
            // makes shows up.
            form.ProgressBar->setRange(0, 1000);
            form.ProgressBar->setValue(7);
            form.SetLayout(c.layout, c.barArgument);
            for (const auto& [letter, control] : controls) {
                // For example, Search starting with everything hidden: D and M are shown; P, B, A,
                // S, F and C are hidden; U is in neither list, so it stays hidden. Starting with
                // everything shown, U stays shown.
                const bool expected = shown.contains(letter) || (!hidden.contains(letter) && before);
                EXPECT_EQ(control->isVisibleTo(&form), expected) << control->objectName().toStdString();
            }
            EXPECT_EQ(form.ProgressBar->minimum(), 0);
            EXPECT_EQ(form.ProgressBar->maximum(), c.barMaximum.value_or(1000));
            EXPECT_EQ(form.ProgressBar->value(), c.barValue.value_or(7));
        }
    }
    // RadarDownload also resets the page caption to 0, whatever it held.
    form.PageCaption->setText(QStringLiteral("12"));
    form.SetLayout(ProgressLayout::RadarDownload);
    EXPECT_EQ(form.PageCaption->text(), QStringLiteral("0"));
}

} // namespace
