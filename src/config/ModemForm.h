#pragma once

#include "app/Form.h"

class TModemForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TModemForm* ModemForm;
