#pragma once

#include "app/Form.h"

class TAboutForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TAboutForm* AboutForm;
