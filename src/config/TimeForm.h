#pragma once

#include "app/Form.h"

class TTimeForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TTimeForm* TimeForm;
