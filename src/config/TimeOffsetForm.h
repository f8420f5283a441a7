#pragma once

#include "app/Form.h"

class TTimeOffsetForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TTimeOffsetForm* TimeOffsetForm;
