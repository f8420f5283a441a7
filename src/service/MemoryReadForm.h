#pragma once

#include "app/Form.h"

#include <cstdint>

class TMemoryReadForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;

    // Memory replies that no dialog claimed come here.
    bool DumpActive = false;
    void DumpStep(const uint8_t* block, int length);
    void ShowReadData(const uint8_t* block, int length);
    void WriteSecondHalf();
    void EndDump();
};

extern TMemoryReadForm* MemoryReadForm;
