/*
 * A TForm subclass with TForm's constructors, and its global pointer.
 */
#pragma once

#include "app/Form.h"

class TSpecDaysForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TSpecDaysForm* SpecDaysForm;
