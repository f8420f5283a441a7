#include "app/Form.h"

#include "app/WindowGeometry.h"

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
    if (owner)
        move(WindowGeometry::centredOn(owner->frameGeometry(), frameGeometry().size()));
}
