#pragma once

#include "app/Form.h"

class TLogonForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TLogonForm* LogonForm;
