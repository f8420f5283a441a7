#pragma once

#include "app/Form.h"

class TTimeForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;

    // The time-zone block read from the sign is valid.
    bool TimezoneBlockValid = false;

    // Sets the sign's clock to the PC's: '{' with seconds or 'J' without.
    void SendPcTime();
};

extern TTimeForm* TimeForm;
