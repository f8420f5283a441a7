#pragma once

#include "app/Form.h"

class TProgressForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TProgressForm* ProgressForm;
