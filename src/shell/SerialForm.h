#pragma once

#include "app/Form.h"

class TSerialForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TSerialForm* SerialForm;
