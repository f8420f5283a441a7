// The windows a technician opens, on a small screen, with the keyboard and a
// screen reader: every one lies wholly on the screen, Tab goes where the
// layout shows, and controls say what they are.
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/HolidayForm.h"
#include "config/ModeForm.h"
#include "config/RadioGroup.h"
#include "config/StoreForm.h"
#include "config/StringGrid.h"
#include "data/ExportForm.h"
#include "data/GrafikonForm.h"
#include "link/SignState.h"
#include "shell/ProgressForm.h"
#include "shell/SerialForm.h"
#include "support/ArmReply.h"
#include "support/MainWindowFixture.h"
#include "support/WindowsShownBy.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// The screen the tests run on (tests/main.cpp): a small laptop's.
const QSize TestScreen(1366, 768);

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The widgets Tab visits from `from` on, in order, `count` of them.
QList<QWidget*> tabChain(QWidget* from, int count)
{
    QList<QWidget*> chain;
    from->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain.append(QApplication::focusWidget());
    }
    return chain;
}

class WindowsOnScreen : public MainWindowFixture
{
protected:
    // A sign whose firmware offers every service window (an identification
    // request forgets it again).
    static void offerEverything()
    {
        MainForm->Sign().SignVersionMajor = 5;
        MainForm->Sign().SignVersionMinor = 137;
        MainForm->Sign().SignVersionNumber = 5137;
    }

    // Every window but the main one (and its menus) that the action shows.
    static QList<ShownWindow> windowsShownBy(const std::function<void()>& action)
    {
        return WindowsShownBy(action, [](QWidget* window) { return window != MainForm && !window->inherits("QMenu"); });
    }
};

TEST_F(WindowsOnScreen, EveryWindowOpenedFromAMenuLiesWhollyOnTheScreenAtTheDefaultMainWindowSize)
{
    const QRect available = MainForm->screen()->availableGeometry();
    ASSERT_EQ(available.size(), TestScreen);
    // No rizu.ini: the main window's default place and size.
    MainForm->show();
    ASSERT_EQ(MainForm->geometry().size(), QSize(775, 570));
    ASSERT_EQ(MainForm->pos(), QPoint(0, 0));
    // A row to chart.
    MainForm->AdatokGrid->setCurrentIndex(MainForm->AdatokGrid->model()->index(0, 0));

    QStringList opened;
    for (QAction* item : MainForm->findChildren<QAction*>()) {
        // Exit ends the program; the rest open their windows or ask first.
        if (item == MainForm->MenuExit || item->menu() || item->isSeparator() || item->objectName().isEmpty())
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        // Also the items the sign's firmware or the design keep disabled.
        item->setEnabled(true);
        offerEverything();
        for (const auto& [window, frame] : windowsShownBy([item] { item->trigger(); })) {
            opened << window;
            EXPECT_TRUE(available.contains(frame))
                << window.toStdString() << " at " << frame.x() << "," << frame.y() << " "
                << frame.width() << "x" << frame.height();
        }
        StopReplyTimer();
    }
    // The windows of the dialogs themselves.
    for (QWidget* dialog : std::initializer_list<QWidget*>{SpecDaysForm, ModeForm, ProgressForm}) {
        for (const auto& [window, frame] : windowsShownBy([dialog] { dialog->show(); })) {
            opened << window;
            EXPECT_TRUE(available.contains(frame)) << window.toStdString();
        }
    }
    for (const char* window : {"TCommonForm", "TStoreForm", "TBlueForm", "TTimeForm", "TModemForm", "TDataRecalcForm",
                               "TSerialForm", "TFlashForm", "TMemoryReadForm", "TExportForm", "TGrafikonForm",
                               "TAboutForm", "TSpecDaysForm", "TModeForm", "TProgressForm"})
        EXPECT_TRUE(opened.contains(QLatin1String(window))) << window;
}

TEST_F(WindowsOnScreen, TabFollowsTheLayout)
{
    CommonForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(CommonForm));
    EXPECT_EQ(tabChain(CommonForm->EditIntensityMin, 1), QList<QWidget*>{CommonForm->EditIntensityMax});
    CommonForm->hide();

    StoreForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(StoreForm));
    // From the last edit to the checked period, then on to the buttons.
    const QList<QWidget*> chain = tabChain(StoreForm->EditTavolsag, 2);
    EXPECT_EQ(chain[0], StoreForm->RadioPeriod->Button(StoreForm->RadioPeriod->ItemIndex()));
    EXPECT_EQ(chain[1], StoreForm->ButtonRead);
    StoreForm->hide();
}

TEST_F(WindowsOnScreen, TabLeavesTheGridsAndReachesTheMainTable)
{
    SpecDaysForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(SpecDaysForm));
    const QList<QWidget*> chain = tabChain(SpecDaysForm->GridSpecDays, 1);
    EXPECT_NE(chain[0], SpecDaysForm->GridSpecDays);
    SpecDaysForm->hide();

    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    // Round the window once: the table is on the way, and Tab leaves it again.
    const QList<QWidget*> round = tabChain(MainForm->ButtonDownload, 20);
    const qsizetype at = round.indexOf(MainForm->AdatokGrid);
    ASSERT_GE(at, 0);
    EXPECT_NE(round[at + 1], MainForm->AdatokGrid);
}

TEST_F(WindowsOnScreen, ControlsSayWhatTheyAreToAScreenReader)
{
    // The three Clear buttons say which grid each clears.
    QSet<QString> clears;
    for (QPushButton* clear : {CommonForm->ButtonClearWeek, CommonForm->ButtonClearSatur, CommonForm->ButtonClearSun}) {
        EXPECT_TRUE(accessibleName(clear).startsWith(clear->text())) << accessibleName(clear).toStdString();
        clears.insert(accessibleName(clear));
    }
    EXPECT_EQ(clears.size(), 3);
    EXPECT_TRUE(accessibleName(CommonForm->ButtonClearSatur).contains(CommonForm->LabelGridSaturday->text()));

    // A column is announced by its title, not by its number.
    for (StringGrid* grid : {CommonForm->GridWeekday, SpecDaysForm->GridSpecDays, ModeForm->GridTable}) {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_TRUE(table && table->tableInterface());
        EXPECT_FALSE(grid->Cells(1, 0).isEmpty());
        EXPECT_EQ(table->tableInterface()->columnDescription(1), grid->Cells(1, 0));
    }

    // The port dialog's fields are named by their labels.
    EXPECT_EQ(accessibleName(SerialForm->SerialComboBox), QStringLiteral("Serial port"));
    EXPECT_EQ(accessibleName(SerialForm->SerialTimeoutEdit), QStringLiteral("Search timeout (ms)"));
}

TEST_F(WindowsOnScreen, GridTitlesAreColumnHeadersNotTheFirstDataRow)
{
    const struct
    {
        const char* name;
        StringGrid* grid;
    } grids[] = {{"weekday", CommonForm->GridWeekday},
                 {"special days", SpecDaysForm->GridSpecDays},
                 {"modes", ModeForm->GridTable}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.name);
        StringGrid* grid = g.grid;
        grid->SetCell(1, 1, QStringLiteral("first data row"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_TRUE(table && table->tableInterface());
        QAccessibleTableInterface* cells = table->tableInterface();
        // The title row is not counted as a row of the table, nor read as one.
        EXPECT_EQ(cells->rowCount(), grid->RowCount() - 1);
        EXPECT_EQ(cells->columnCount(), grid->ColCount());
        QAccessibleInterface* first = cells->cellAt(0, 1);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("first data row"));
        // The titles are the table's column header cells.
        QStringList headers;
        QStringList titles;
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface* child = table->child(i);
            if (child && child->role() == QAccessible::ColumnHeader)
                headers.append(child->text(QAccessible::Name));
        }
        for (int c = 0; c < grid->ColCount(); ++c)
            titles.append(grid->Cells(c, 0));
        EXPECT_EQ(headers, titles);
        // Grid rows keep counting the title row, as high as a data row.
        EXPECT_EQ(grid->rowHeight(0), grid->rowHeight(1));
        grid->SelectRow(1);
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->currentRow(), 1);
        grid->SelectRow(0);
        EXPECT_EQ(grid->Row(), 1);
    }
}

TEST_F(WindowsOnScreen, TextsOnceLeftInEnglishOrWrongComeInTheChosenLanguage)
{
    const struct
    {
        const char* lang;
        const char* merge;
        const char* progress;
        const char* cancel;
        const char* selectPort;
        const char* mode3;
        const char* saveFilter; // the save, text and export dialogs'
        const char* openFilter;
    } cases[] = {{"En", "Merge intervals", "Data transfer", "Cancel", "Select port...", "Mode 3",
                  "Csv, dfs and text files|*.csv;*.txt;*.dfs|Csv files|*.csv|Dfs files|*.dfs|Txt files|*.txt|"
                  "All files|*.*",
                  "Dfs files|*.dfs|All files|*.*"},
                 {"Hu", "Intervallumok összevonása", "Adatátvitel", "Mégse", "Válasszon portot...", "Mód 3",
                  "Csv, dfs és szövegfájlok|*.csv;*.txt;*.dfs|Csv fájlok|*.csv|Dfs fájlok|*.dfs|"
                  "Szövegfájlok|*.txt|Minden fájl|*.*",
                  "Dfs fájlok|*.dfs|Minden fájl|*.*"}};
    const QByteArray shipped = folder.read(QStringLiteral("Lang.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        FreeAllForms();
        folder.write(QStringLiteral("Lang.ini"),
                     QByteArray(shipped).replace("\r\nLang=En\r\n", "\r\nLang=" + QByteArray(c.lang) + "\r\n"));
        CreateAllForms();
        ASSERT_EQ(MainForm->Texts().Language, QLatin1String(c.lang));
        EXPECT_EQ(MainForm->Button1->text(), QString::fromUtf8(c.merge));
        // A port search or a download is no Bluetooth transfer.
        EXPECT_EQ(ProgressForm->ProgressFormCaption, QString::fromUtf8(c.progress));
        EXPECT_EQ(SerialForm->SerialCancel->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(SerialForm->SerialComboBox->placeholderText(), QString::fromUtf8(c.selectPort));
        EXPECT_EQ(ExportForm->BitBtn1->text(), QString::fromUtf8(c.cancel));
        // The mode list speaks the language of the mode table.
        EXPECT_EQ(CommonForm->ModeSelect->itemText(3), QString::fromUtf8(c.mode3));
        EXPECT_EQ(MainForm->Texts().AdatokSaveFilter, QString::fromUtf8(c.saveFilter));
        EXPECT_EQ(MainForm->Texts().OpenDialogDatFilter, QString::fromUtf8(c.openFilter));
    }
}

// Every text that a window shows or a screen reader speaks, by widget and kind,
// of every window the program made (none is shown).
QMap<QString, QString> windowTexts()
{
    QMap<QString, QString> texts;
    // An object without a name goes by its class and its place among its siblings.
    const auto nameOf = [](const QObject* o) -> QString {
        if (!o->objectName().isEmpty())
            return o->objectName();
        const qsizetype at = o->parent() ? o->parent()->children().indexOf(const_cast<QObject*>(o)) : 0;
        return QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('#') + QString::number(at);
    };
    const auto note = [&](const QObject* owner, const QString& kind, const QString& text) {
        QString path = nameOf(owner);
        for (const QObject* o = owner->parent(); o; o = o->parent())
            path = nameOf(o) + QLatin1Char('/') + path;
        texts.insert(path + QLatin1Char(' ') + kind, text);
    };
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QMenu"))
            continue;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* w : widgets) {
            // Never shown: the radar page test has no place in the program's use.
            if (w->objectName() == QLatin1String("RadarTesztBtn"))
                continue;
            if (w->isWindow())
                note(w, QStringLiteral("title"), w->windowTitle());
            note(w, QStringLiteral("accessible name"), w->accessibleName());
            note(w, QStringLiteral("accessible description"), w->accessibleDescription());
            note(w, QStringLiteral("tooltip"), w->toolTip());
            if (auto* label = qobject_cast<QLabel*>(w))
                note(w, QStringLiteral("text"), label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                note(w, QStringLiteral("text"), button->text());
            if (auto* group = qobject_cast<QGroupBox*>(w))
                note(w, QStringLiteral("title"), group->title());
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                note(w, QStringLiteral("placeholder"), edit->placeholderText());
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    note(w, QStringLiteral("item %1").arg(i), combo->itemText(i));
            }
            // A grid's title row: a screen reader announces each column by it.
            if (auto* grid = qobject_cast<StringGrid*>(w)) {
                for (int c = 0; c < grid->ColCount(); ++c)
                    note(w, QStringLiteral("title %1").arg(c), grid->Cells(c, 0));
            }
        }
        for (QAction* item : window->findChildren<QAction*>())
            note(item, QStringLiteral("text"), item->text());
    }
    return texts;
}

TEST_F(WindowsOnScreen, NoTextTheWindowsShowOrSpeakIsLeftInEnglishInHungarian)
{
    // Words that read the same in both languages: names, units, abbreviations and codes.
    const QSet<QString> same = {
        QStringLiteral("Tavenor"), QStringLiteral("Razovud"), QStringLiteral("DivoRedu"), QStringLiteral("KVD"),
        QStringLiteral("Radar"),   QStringLiteral("Bluetooth"), QStringLiteral("Modem"), QStringLiteral("firmware"),
        QStringLiteral("Firmware"), QStringLiteral("PIN"),   QStringLiteral("APN"),     QStringLiteral("IP"),
        QStringLiteral("Port"),    QStringLiteral("COM"),     QStringLiteral("OK"),      QStringLiteral("Max"),
        QStringLiteral("Min"),     QStringLiteral("kmh"),     QStringLiteral("mph"),     QStringLiteral("Kmh"),
        QStringLiteral("Mph"),     QStringLiteral("km"),      QStringLiteral("ms"),      QStringLiteral("cm"),
        QStringLiteral("Dmin"),    QStringLiteral("Dmax"),    QStringLiteral("Si"),      QStringLiteral("Tr"),
        QStringLiteral("Fl"),      QStringLiteral("Af"),      QStringLiteral("DFS"),     QStringLiteral("dfs"),
        // The chart's series boxes are hidden until a summary chart names them by its column titles.
        QStringLiteral("Avg"),
    };
    const QByteArray shipped = folder.read(QStringLiteral("Lang.ini"));
    const auto textsIn = [&](const char* lang) {
        FreeAllForms();
        folder.write(QStringLiteral("Lang.ini"),
                     QByteArray(shipped).replace("\r\nLang=En\r\n", "\r\nLang=" + QByteArray(lang) + "\r\n"));
        CreateAllForms();
        EXPECT_EQ(MainForm->Texts().Language, QLatin1String(lang));
        QMap<QString, QString> texts = windowTexts();
        // The messages the windows show.
        const MainFormTexts& t = MainForm->Texts();
        const std::pair<const char*, QString> messages[] = {
            {"RadarBootNotReleased", t.RadarBootNotReleased},
            // What follows FirmError ("Hiba") on its own: the whole text differs by that word alone.
            {"FirmTimeOut", t.FirmTimeOut},
            {"FirmNegativePageCount", t.FirmNegativePageCount},
            {"FirmPositivePageCount", t.FirmPositivePageCount},
            {"FirmNothingSent", t.FirmNothingSent},
            {"FirmFileCannotOpen", t.FirmFileCannotOpen},
            {"FirmFileMissing", t.FirmFileMissing},
            {"FirmBootFileCannotOpen", t.FirmBootFileCannotOpen},
            {"FirmBootFileNotValid", t.FirmBootFileNotValid},
            {"RazovudMultiPage", t.RazovudMultiPage},
            {"RazovudSinglePage", t.RazovudSinglePage},
            {"NotAnInteger", t.NotAnInteger},
            {"CannotCreateDfs", t.CannotCreateDfs},
            {"CannotCreateTxt", t.CannotCreateTxt},
            {"ExportTempFileError", t.ExportTempFileError},
            {"DfsLegacyUnsupported", t.DfsLegacyUnsupported},
            {"DfsFormatUnsupported", t.DfsFormatUnsupported},
            {"ChartNotPrinted", GrafikonForm->ChartNotPrinted},
            {"BlueNameEmpty", BlueForm->BlueNameEmpty},
        };
        for (const auto& [name, text] : messages)
            texts.insert(QStringLiteral("message ") + QLatin1String(name), text);
        return texts;
    };
    const QMap<QString, QString> english = textsIn("En");
    const QMap<QString, QString> hungarian = textsIn("Hu");
    ASSERT_EQ(english.keys(), hungarian.keys());
    // A text alike in both languages is left in English when it holds a word of its own.
    const auto ownWords = [&same](QString text) -> bool {
        // Addresses, hex numbers and port names are no words of a language.
        static const QRegularExpression notWords(QStringLiteral("https?://\\S*|\\b0x[0-9A-Fa-f]+\\b|\\btty\\w*"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        text.remove(notWords);
        for (auto it = word.globalMatch(text); it.hasNext();) {
            if (!same.contains(it.next().captured()))
                return true;
        }
        return false;
    };
    QStringList leftInEnglish;
    for (auto it = hungarian.cbegin(); it != hungarian.cend(); ++it) {
        const QString text = it.value();
        if (text == english.value(it.key()) && ownWords(text))
            leftInEnglish << it.key() + QStringLiteral(": \"") + text + QLatin1Char('"');
    }
    EXPECT_TRUE(leftInEnglish.isEmpty()) << leftInEnglish.join(QLatin1Char('\n')).toStdString();
}

} // namespace
