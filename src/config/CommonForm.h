#pragma once

#include "app/Form.h"

class TCommonForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TCommonForm* CommonForm;
