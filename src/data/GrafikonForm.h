#pragma once

#include "app/Form.h"

class TGrafikonForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TGrafikonForm* GrafikonForm;
