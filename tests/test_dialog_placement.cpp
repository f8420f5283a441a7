// Boxes and dialogs come up on the main window, wherever it stands on a screen
// far larger than it, and stay on that screen; the pop-up and the splash keep
// their own places.
#include "app/DialogPlacement.h"
#include "app/MainForm.h"
#include "app/Services.h"
#include "app/WindowGeometry.h"
#include "data/ExportForm.h"
#include "data/GrafikonForm.h"
#include "shell/AboutForm.h"
#include "shell/MessageForm.h"
#include "support/MainWindowFixture.h"
#include "support/WindowsShownBy.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <functional>

namespace {

class DialogPlacementTest : public MainWindowFixture
{
protected:
    // The dialogs that `action` shows; the splash and the progress window may be up already.
    static QList<ShownWindow> windowsShownBy(const std::function<void()>& action)
    {
        QList<QWidget*> before;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                before.append(window);
        }
        return WindowsShownBy(action, [&before](QWidget* window) {
            return !before.contains(window) && qobject_cast<QDialog*>(window) != nullptr;
        });
    }

    // Where a window of `size` belongs: centred on the main window, within the screen.
    static QPoint onMainWindow(QSize size)
    {
        return WindowGeometry::keptWithin(WindowGeometry::centredOn(MainForm->frameGeometry(), size), size,
                                          MainForm->screen()->availableGeometry());
    }
};

TEST_F(DialogPlacementTest, BoxesAndDialogsComeUpOnTheMainWindowNotInTheMiddleOfTheScreen)
{
    const QRect available = MainForm->screen()->availableGeometry();
    // A small main window in a corner, away from the middle of the screen.
    MainForm->setGeometry(available.right() - 520, available.bottom() - 380, 500, 360);
    MainForm->show();
    Services::setPrompter(nullptr); // the desktop's boxes and file dialogs
    const struct
    {
        const char* what;
        std::function<void()> show;
    } cases[] = {
        {"message box", [] { Services::prompter().message(QStringLiteral("Sign not found.")); }},
        {"question", [] { Services::prompter().askYesNo(QStringLiteral("Erase the memory?")); }},
        {"OK or Abort", [] { Services::prompter().askOkAbort(QStringLiteral("Go on?")); }},
        {"save dialog", [] { Services::prompter().saveFileName(QStringLiteral("Save"), {}, QStringLiteral("*.dfs")); }},
        {"open dialog", [] { Services::prompter().openFileName(QStringLiteral("Open"), {}, QStringLiteral("*.dfs")); }},
        {"modal dialog", [] { ExportForm->ShowModal(); }},
        {"chart window", [] { GrafikonForm->show(); }},
        {"about window", [] { AboutForm->show(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<ShownWindow> seen = windowsShownBy(c.show);
        ASSERT_EQ(seen.size(), 1);
        const QRect frame = seen.value(0).frame;
        EXPECT_EQ(frame.topLeft(), onMainWindow(frame.size()))
            << seen.value(0).className.toStdString() << " at " << frame.x() << "," << frame.y() << " " << frame.width()
            << "x" << frame.height();
        EXPECT_TRUE(available.contains(frame));
    }
    Services::setPrompter(&prompter);
}

TEST_F(DialogPlacementTest, ABoxWithNoActiveWindowStillBelongsToTheMainWindow)
{
    // The program in the background: a box from the receive tick has no active window to go by.
    MainForm->show();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(DialogPlacement::dialogParent(), MainForm);
}

TEST_F(DialogPlacementTest, ThePopUpAndTheSplashKeepTheirOwnPlaces)
{
    MainForm->setGeometry(600, 300, 500, 360);
    MainForm->show();
    const QList<ShownWindow> seen = windowsShownBy([] { MessageForm->show(); });
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.value(0).frame.topLeft(), QPoint(0, 0)) << "the pop-up stays in the screen's corner";
}

} // namespace
