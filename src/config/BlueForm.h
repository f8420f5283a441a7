#pragma once

#include "app/Form.h"

class TBlueForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TBlueForm* BlueForm;
