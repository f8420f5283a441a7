#pragma once

#include "app/Form.h"

class TTimeForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;

    // The time-zone block read from the sign is valid.
    bool TimezoneBlockValid = false;
};

extern TTimeForm* TimeForm;
