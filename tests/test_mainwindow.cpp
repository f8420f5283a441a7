/*
 * Tests the main window and its helper windows after CreateAllForms and before FreeAllForms. The
 * checks cover captions, menus, firmware gates, close questions, status text and repainting, plus
 * the HandlerGuard and VclTimer rules the window relies on. Every fixture test starts with a
 * language file that has no texts, so captions and names are the design ones. Prompts go to a
 * recording prompter whose answers a test sets ahead of time. Modal windows are detected by a
 * zero-delay timer that runs inside their event loop.
 */
#include "app/Forms.h"
#include "app/HandlerGuard.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/VclTimer.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "service/FlashForm.h"
#include "service/MemoryReadForm.h"
#include "config/TimeOffsetForm.h"
#include "support/ArmReply.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A language file without texts: every caption is its design caption.
        folder.write(QStringLiteral("Lang.ini"), "[Lang]\r\nLang=En\r\n");
        CreateAllForms();
    }
    // FreeAllForms runs after every test, so a test that frees the windows itself must create them
    // again before it ends.
    void TearDown() override { FreeAllForms(); }

    // Runs the handler and reports which modal window it opened, closing it again.
    template <class Handler>
    QWidget* modalOpenedBy(Handler handler)
    {
        QWidget* opened = nullptr;
        // The zero-delay timer fires inside a modal window's own event loop, then records it and
        // rejects it so the handler can return. If no modal opens, the timer fires during
        // processEvents below instead.
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(opened))
                dialog->reject();
        });
        handler();
        QCoreApplication::processEvents();
        return opened;
    }

    TestProgramFolder folder{TestProgramFolder::Lang::None};
    FakePrompter prompter;
};

TEST_F(MainWindowTest, EveryWindowExistsOnceWithItsName)
{
    const std::vector<std::pair<QWidget*, const char*>> windows = {
        {MainForm, "MainForm"}, {FlashForm, "FlashForm"}, {MemoryReadForm, "MemoryReadForm"},
        {TimeOffsetForm, "TimeOffsetForm"}};
    for (const auto& [window, name] : windows) {
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->objectName(), QString::fromLatin1(name));
    }
    // Freeing the windows must reset the global pointers to null, so code that checks them never
    // reaches a destroyed window.
    FreeAllForms();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(FlashForm, nullptr);
    CreateAllForms(); // for TearDown
}

TEST_F(MainWindowTest, MenuItemsHaveTheirCaptionsAndTheHiddenOnesStayHidden)
{
    struct Item
    {
        QAction* action;
        const char* caption;
        bool visible;
    };
    // Hidden items must stay hidden, even when their captions come from the language file.
    const Item items[] = {
        {MainForm->FileMenu->menuAction(), "File", true},
        {MainForm->MenuOpenData, "Adatok importálása", false},
        {MainForm->MenuSavedata, "Adatokdfsbe", true},
        {MainForm->MenuExit, "Kilépés", true},
        {MainForm->EditMenu->menuAction(), "Beállítások", true},
        {MainForm->MenuSerial, "Soros port beállítása", false},
        {MainForm->MenuAutoTime, "Óra letöltése kapcsolódáskor", true},
        {MainForm->TablaMenu->menuAction(), "Tábla", true},
        {MainForm->MenuKimenetek, "Kimenetek...", true},
        {MainForm->MenuMemoriaTerkep, "Memóriatérkép...", true},
        {MainForm->MenuTimeOffset, "Időoffszet...", false},
        {MainForm->MenuFirmUpdate, "Firmware", true},
        {MainForm->RadarMenu->menuAction(), "Radar", true},
        {MainForm->MenuRazovudSetVar, "Radarváltozó", false},
        {MainForm->MenuRazovudFirmware, "Radar firmware", true},
        {MainForm->AboutMenu->menuAction(), "About", true},
        {MainForm->MenuFeedback, "Visszajelzés", true},
        {MainForm->SzervizMenu->menuAction(), "Szerviz", true},
        {MainForm->MenuAlap, "Alapértelmezett beállítások", true},
        {MainForm->MenuGyari, "Gyári azonosító beírása", false},
        {MainForm->MenuFWParams, "Firmware parameters...", false},
    };
    for (const Item& item : items) {
        EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(item.action->isVisible(), item.visible) << item.caption;
    }
    for (QAction* separator : {MainForm->N1, MainForm->N2, MainForm->N3, MainForm->N4, MainForm->N5})
        EXPECT_TRUE(separator->isSeparator());
    // The top menu bar holds exactly seven entries.
    EXPECT_EQ(MainForm->menuBar()->actions().size(), 7);
}

TEST_F(MainWindowTest, CheckItemsToggleOncePerClick)
{
    // Each trigger flips the check once. Two triggers must bring the item back to where it
    // started; a double toggle per click would fail this.
    for (QAction* item : {MainForm->MenuAutoTime, MainForm->MenuPortSearch}) {
        const bool before = item->isChecked();
        item->trigger();
        EXPECT_EQ(item->isChecked(), !before);
        item->trigger();
        EXPECT_EQ(item->isChecked(), before);
    }
}

TEST_F(MainWindowTest, FirmwareGatesOfTheServiceItems)
{
    // No sign answers here: the connection that creation started ends, as its timeout would end it.
    StopReplyTimer();
    MainForm->Link().EndExchange();
    MainForm->Texts().FlashConfigNotSupported = QStringLiteral("no flash");
    MainForm->Texts().MemoryReadNotSupported = QStringLiteral("no map");
    MainForm->Texts().TimeOffsetNotSupported = QStringLiteral("no offset");

    struct Case
    {
        int major, minor, number;
        bool extended, flash;
    };
    // The extended gate opens from minor 111 under major 1 and from minor 108 under major 2. The
    // flash gate opens only for 2.133 in this table. Major 6 and version 0 open neither gate.
    const Case cases[] = {
        {0, 0, 0, false, false},       {1, 110, 1110, false, false}, {1, 111, 1111, true, false},
        {2, 107, 2107, false, false},  {2, 108, 2108, true, false},  {2, 133, 2133, true, true},
        {6, 0, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        MainForm->Sign().SignVersionMajor = c.major;
        MainForm->Sign().SignVersionMinor = c.minor;
        MainForm->Sign().SignVersionNumber = c.number;
        EXPECT_EQ(MainForm->Connector().IsExtendedFirmware(), c.extended);

        struct Gate
        {
            QAction* item;
            bool open;
            QWidget* window;
            const char* refusal;
        };
        const Gate gates[] = {{MainForm->MenuKimenetek, c.flash, FlashForm, "no flash"},
                              {MainForm->MenuMemoriaTerkep, c.extended, MemoryReadForm, "no map"},
                              {MainForm->MenuTimeOffset, c.extended, TimeOffsetForm, "no offset"}};
        for (const Gate& gate : gates) {
            // The read of the window opened before goes unanswered here.
            DisarmReply();
            prompter.shown.clear();
            // A closed gate must open no window and show only its refusal text.
            QWidget* opened = modalOpenedBy([&] { gate.item->trigger(); });
            if (gate.open) {
                EXPECT_EQ(opened, gate.window);
                EXPECT_TRUE(prompter.shown.empty());
            } else {
                EXPECT_EQ(opened, nullptr);
                EXPECT_EQ(prompter.texts(), QStringList{QString::fromLatin1(gate.refusal)});
            }
        }
    }
}

TEST_F(MainWindowTest, CloseAsksOnlyWithUnsavedDataAndNoKeepsEverything)
{
    MainForm->Texts().NoSave = QStringLiteral("No saved data");
    MainForm->show();
    MainForm->Grid()->SetRowCount(3);
    MainForm->Grid()->SetCell(1, 1, QStringLiteral("7"));
    MainForm->Statistics().State().UnsavedData = true;

    prompter.answers = {false};
    // Answering no must leave the window open and the unsaved rows and their cells as they were.
    EXPECT_FALSE(MainForm->close());
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_EQ(MainForm->Grid()->Cell(1, 1), QStringLiteral("7"));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("No saved data"));
    EXPECT_TRUE(prompter.shown[0].question);
    EXPECT_EQ(prompter.shown[0].defaultButton, Prompter::Default::No);

    prompter.answers = {true};
    EXPECT_TRUE(MainForm->close());
    EXPECT_EQ(prompter.shown.size(), 2u);

    MainForm->show();
    MainForm->Statistics().State().UnsavedData = false;
    // Without unsaved data, the window closes without asking, so the number of questions stays at
    // two.
    EXPECT_TRUE(MainForm->close());
    EXPECT_EQ(prompter.shown.size(), 2u);
}

TEST_F(MainWindowTest, AFailingCloseQueryRefusesOnceAndTheSecondCloseGoesAhead)
{
    // The question cannot be asked: every attempt throws.
    struct ThrowingPrompter : FakePrompter
    {
        // Records the question and then throws. The handler guard then shows the exception text
        // "no box" through this same prompter.
        bool askYesNo(const QString& text, const QString& title, Icon icon, Default defaultButton) override
        {
            FakePrompter::askYesNo(text, title, icon, defaultButton);
            throw std::runtime_error("no box");
        }
    } throwing;
    MainForm->show();
    MainForm->Statistics().State().UnsavedData = true;
    EXPECT_FALSE(MainForm->close());
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(throwing.texts().contains(QStringLiteral("no box")));
    // The second close is not refused, so a box that keeps failing cannot keep the window open
    // forever.
    EXPECT_TRUE(MainForm->close());
    EXPECT_FALSE(MainForm->isVisible());
}

TEST_F(MainWindowTest, StatusTextsStayWhenAMenuItemIsPointedAt)
{
    MainForm->show();
    for (const QString& text : {QStringLiteral("Opening..."), QStringLiteral("Timeout"), QStringLiteral("Finish")}) {
        MainForm->SetStatusText(text);
        // What pointing at a menu item sends: its status tip, here an empty one.
        QStatusTipEvent tip(QString{});
        QCoreApplication::sendEvent(MainForm, &tip);
        QCoreApplication::processEvents();
        EXPECT_EQ(MainForm->StatusText(), text);
        const auto labels = MainForm->StatusBar->findChildren<QLabel*>();
        const bool shown = std::any_of(labels.begin(), labels.end(),
                                       [&](const QLabel* l) { return l->isVisible() && l->text() == text; });
        EXPECT_TRUE(shown) << qPrintable(text);
    }
}

TEST_F(MainWindowTest, ASwitchBackToTheProgramRepaintsTheGridOnce)
{
    // Drawing off, as while controller records arrive.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    MainForm->show();
    MainForm->activateWindow();
    QCoreApplication::processEvents();
    // Turns grid drawing off the way the record download does, so the activation has to force the
    // single repaint itself.
    MainForm->GridView().GridRedrawOn = false;
    MainForm->GridView().SetGridRedraw(false);
    MainForm->AdatokGrid->viewport()->installEventFilter(&counter);

    // One switch back brings both the window's and the application's activation.
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(MainForm, &activation);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_FALSE(MainForm->AdatokGrid->viewport()->updatesEnabled());
    MainForm->AdatokGrid->viewport()->removeEventFilter(&counter);
}

TEST_F(MainWindowTest, DataGridHasItsColumnsAndTitleRow)
{
    DataTableModel* grid = MainForm->Grid();
    EXPECT_EQ(grid->ColCount(), 26);
    // The title row counts as one of the two rows.
    EXPECT_EQ(grid->RowCount(), 2);
    // At least the designed 110, and wide enough for the widest date text (see FitGridColumns).
    EXPECT_GE(MainForm->AdatokGrid->horizontalHeader()->sectionSize(0), 110);
    EXPECT_EQ(MainForm->AdatokGrid->model(), grid);
    EXPECT_FALSE(MainForm->Button1->isVisibleTo(MainForm));
    EXPECT_FALSE(MainForm->Button1->isEnabled());
    EXPECT_FALSE(MainForm->RadarTesztBtn->isEnabled());
    EXPECT_TRUE(MainForm->windowTitle().startsWith(QStringLiteral("Tavenor ")));
}

TEST_F(MainWindowTest, AScreenReaderNamesTheDataTable)
{
    const auto name = [] {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(MainForm->AdatokGrid);
        EXPECT_NE(table, nullptr);
        EXPECT_EQ(table ? table->role() : QAccessible::NoRole, QAccessible::Table);
        return table ? table->text(QAccessible::Name) : QString();
    };
    // Without the text in the language file, the design's name.
    EXPECT_EQ(name(), QStringLiteral("Forgalmi adatok"));
    FreeAllForms();
    // Each language gets a fresh set of windows built from the shipped language file, with only
    // its Lang= line changed.
    for (const auto& [lang, expected] : {std::pair{"En", "Traffic data"}, std::pair{"Hu", "Forgalmi adatok"}}) {
        SCOPED_TRACE(lang);
        QFile shipped(QStringLiteral(SIGNDESK_SOURCE_DIR "/resources/Lang.ini"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray texts = shipped.readAll();
        texts.replace("\r\nLang=En\r\n", QByteArray("\r\nLang=") + lang + "\r\n");
        folder.write(QStringLiteral("Lang.ini"), texts);
        CreateAllForms();
        EXPECT_EQ(name(), QString::fromUtf8(expected));
        FreeAllForms();
    }
    CreateAllForms();
}

TEST_F(MainWindowTest, TimersStartOffWithTheirDesignIntervals)
{
    const std::pair<VclTimer*, int> timers[] = {
        {&MainForm->RxTimer2, 50},   {&MainForm->ParancsTimer, 2000},
        {&MainForm->RadarTimer, 500},   {&MainForm->ExcelTimer, 2000}, {&MainForm->FwUpdateTimer, 1000}};
    for (const auto& [timer, interval] : timers) {
        EXPECT_FALSE(timer->Enabled());
        EXPECT_EQ(timer->Interval(), interval);
    }
    // The connection has started: the first expiry begins the port search.
    EXPECT_TRUE(ReplyTimerRunning());
    EXPECT_EQ(ReplyInterval(), MainForm->Connection().AutoSearchTimeout);
    EXPECT_EQ(AwaitedReply(), 'y');
}

TEST(HandlerGuard, ShowsTheMessageAndGoesOn)
{
    FakePrompter prompter;
    bool after = false;
    // A std::exception shows its message with the error icon. Any other thrown value shows an
    // empty text. In both cases the caller goes on, so the third call still runs.
    runGuarded([] { throw std::runtime_error("boom"); });
    runGuarded([] { throw 42; });
    runGuarded([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("boom"));
    EXPECT_EQ(prompter.shown[0].icon, Prompter::Icon::Error);
    EXPECT_EQ(prompter.shown[1].text, QString());
}

TEST(VclTimer, Rules)
{
    struct Case
    {
        const char* name;
        std::function<void(VclTimer&)> act; // on a timer enabled at 1000 ms, 50 ms in
        bool counting;
        bool restarted;
    };
    // Enabling again or setting the same interval keeps the countdown running. Only a different
    // positive interval restarts it. An interval of zero or less stops counting without disabling
    // the timer.
    const Case cases[] = {
        {"enable again keeps the countdown", [](VclTimer& t) { t.setEnabled(true); }, true, false},
        {"same interval keeps the countdown", [](VclTimer& t) { t.setInterval(1000); }, true, false},
        {"new interval restarts", [](VclTimer& t) { t.setInterval(3000); }, true, true},
        {"interval 0 stops counting but stays enabled", [](VclTimer& t) { t.setInterval(0); }, false, false},
        {"negative interval never counts", [](VclTimer& t) { t.setInterval(-5); }, false, false},
        {"disable stops", [](VclTimer& t) { t.setEnabled(false); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VclTimer timer(1000);
        timer.setEnabled(true);
        QTest::qWait(50);
        const int before = timer.remainingTime();
        ASSERT_LT(before, 1000);
        c.act(timer);
        EXPECT_EQ(timer.isCounting(), c.counting);
        if (c.counting) {
            if (c.restarted)
                EXPECT_GT(timer.remainingTime(), 1000);
            else
                EXPECT_LE(timer.remainingTime(), before);
        }
    }

    // A timer enabled at interval 0 reports itself enabled but never fires.
    VclTimer zero(0);
    zero.setEnabled(true);
    EXPECT_TRUE(zero.Enabled());
    QSignalSpy zeroFired(&zero, &VclTimer::fired);
    QTest::qWait(30);
    EXPECT_EQ(zeroFired.count(), 0);
}

TEST(VclTimer, FiresWithTagAndAHandlerErrorDoesNotStopIt)
{
    FakePrompter prompter;
    VclTimer timer(5);
    timer.Tag = 'a';
    int ticks = 0;
    // The handler throws on every tick. The timer must stay enabled, keep its Tag and go on
    // firing, with each error shown through the prompter.
    timer.setOnTimer([&] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    timer.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 5000));
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Tag, 'a');
    EXPECT_GE(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("tick failed"));
}

} // namespace
