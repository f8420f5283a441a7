/*
 * Centres a window on the main window's frame, and does nothing while there is no main window.
 */
#include "config/DialogPlacement.h"

#include "app/MainForm.h"

void CentreOnMainWindow(QWidget* window)
{
    if (!MainForm)
        return;
    const QRect main = MainForm->frameGeometry();
    const QSize own = window->frameGeometry().size();
    // Example: a main frame at left 100 and 800 wide, and a window 301 wide, give left 100 + 400 -
    // 150 = 350.
    window->move(main.left() + main.width() / 2 - own.width() / 2,
                 main.top() + main.height() / 2 - own.height() / 2);
}
