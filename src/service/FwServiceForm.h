#pragma once

#include "app/Form.h"

class TFwServiceForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TFwServiceForm* FwServiceForm;
