#include "app/Form.h"

#include "app/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

TForm::TForm(QWidget* parent)
    : QDialog(parent)
{
}

int TForm::ShowModal()
{
    return exec();
}

void TForm::centreOn(const QWidget* owner)
{
    if (!owner)
        return;
    const QSize own = frameGeometry().size();
    const QPoint centred = WindowGeometry::centredOn(owner->frameGeometry(), own);
    // A dialog wider or taller than the main window must not start off the screen.
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    move(screen ? WindowGeometry::keptWithin(centred, own, screen->availableGeometry()) : centred);
}
