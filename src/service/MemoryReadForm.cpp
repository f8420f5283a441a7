#include "service/MemoryReadForm.h"

#include "app/LangTexts.h"
#include "link/SignMemory.h"

void TMemoryReadForm::FormCreate()
{
    const LangTexts lang;
    // "%s 0x%x - 0x%x": by default a blank and the range.
    InvalidAddressText = lang.text(QStringLiteral("MemoryReadInvalidAddress"), {}) +
                         QStringLiteral(" 0x%1 - 0x%2").arg(MemoryAddressMin, 0, 16).arg(MemoryAddressMax, 0, 16);
}
