#pragma once

#include "app/Form.h"

class TStoreForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TStoreForm* StoreForm;
