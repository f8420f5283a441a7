#pragma once

#include "app/Form.h"

class TMessageForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TMessageForm* MessageForm;
