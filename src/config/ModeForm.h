#pragma once

#include "app/Form.h"

class TModeForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TModeForm* ModeForm;
