/*
 * Centres each dialog that is shown other than spontaneously on the main window, through an event
 * filter on the whole application. The show event is first resent to the dialog, so its own
 * handling settles its size, and only then is the dialog moved. installed_ holds the last
 * constructed instance, which dialogParent falls back to when no window is active. The main window
 * and windows marked by keepOwnPlace are left where they are.
 */
#include "app/DialogPlacement.h"

#include "app/WindowGeometry.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QShowEvent>

#include <utility>

namespace {

const char* const OwnPlace = "signdeskOwnPlace";

} // namespace

// A QPointer turns null once the instance is destroyed; dialogParent then returns null when no
// window is active.
QPointer<DialogPlacement> DialogPlacement::installed_;

DialogPlacement::DialogPlacement(QWidget* mainWindow)
    : QObject(mainWindow),
      mainWindow_(mainWindow)
{
    installed_ = this;
    qApp->installEventFilter(this);
}

DialogPlacement::~DialogPlacement()
{
    qApp->removeEventFilter(this);
}

void DialogPlacement::centreOn(QWidget* window, const QWidget* owner)
{
    if (!window || !owner)
        return;
    const QSize own = window->frameGeometry().size();
    const QPoint centred = WindowGeometry::centredOn(owner->frameGeometry(), own);
    // An owner not yet on a screen falls back to the primary screen; with no screen at all, the
    // centred point is used unclamped.
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    window->move(screen ? WindowGeometry::keptWithin(centred, own, screen->availableGeometry()) : centred);
}

void DialogPlacement::keepOwnPlace(QWidget* window)
{
    window->setProperty(OwnPlace, true);
}

QWidget* DialogPlacement::dialogParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return installed_ ? installed_->mainWindow_ : nullptr;
}

bool DialogPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous show is the window coming back from the task bar: it stays where the user left it.
    if (event->type() != QEvent::Show || event->spontaneous() || watched == delivering_)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || dialog == mainWindow_ || dialog->property(OwnPlace).toBool())
        return false;
    // The dialog's own show handling first: it may still change the dialog's size.
    QObject* const outer = std::exchange(delivering_, watched);
    QCoreApplication::sendEvent(watched, event);
    delivering_ = outer;
    centreOn(dialog, mainWindow_);
    // True swallows the original event, which sendEvent has already delivered once.
    return true;
}
