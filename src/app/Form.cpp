/*
 * A dialog base whose ShowModal runs the dialog's modal exec loop.
 */
#include "app/Form.h"

TForm::TForm(QWidget* parent)
    : QDialog(parent)
{
}

int TForm::ShowModal()
{
    return exec();
}
