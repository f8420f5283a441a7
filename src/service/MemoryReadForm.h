#pragma once

#include "app/Form.h"

class TMemoryReadForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TMemoryReadForm* MemoryReadForm;
