#pragma once

#include "app/Form.h"

#include <QString>

#include <cstdint>

class TMemoryReadForm : public TForm
{
    Q_OBJECT
public:
    using TForm::TForm;

    void FormCreate() override;

    // The sign memory requests of every window; this window need not be open.
    // An address past the sign's memory shows InvalidAddressText and sends nothing.
    void ReadMemory(uint32_t address);
    // length is cut to 8.
    void WriteMemory(uint32_t address, const uint8_t* data, uint32_t length);
    QString InvalidAddressText;

    // Memory replies that no dialog claimed come here.
    bool DumpActive = false;
    void DumpStep(const uint8_t* block, int length);
    void ShowReadData(const uint8_t* block, int length);
    void WriteSecondHalf();
    void EndDump();
};

extern TMemoryReadForm* MemoryReadForm;
