#pragma once

#include "app/Form.h"

class TDataRecalcForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TDataRecalcForm* DataRecalcForm;
