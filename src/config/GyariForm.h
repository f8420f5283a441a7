#pragma once

#include "app/Form.h"

class TGyariForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TGyariForm* GyariForm;
