#pragma once

#include "app/Form.h"

class TExportForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;
};

extern TExportForm* ExportForm;
