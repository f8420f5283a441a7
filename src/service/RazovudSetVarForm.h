#pragma once

#include "app/Form.h"

class TRazovudSetVarForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TRazovudSetVarForm* RazovudSetVarForm;
