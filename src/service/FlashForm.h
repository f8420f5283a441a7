#pragma once

#include "app/Form.h"

class TFlashForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TFlashForm* FlashForm;
