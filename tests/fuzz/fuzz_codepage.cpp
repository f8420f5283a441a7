// cp1250 bytes to text and back: every byte comes back as it was.
#include "app/CodePage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = CodePage::toUnicode(bytes);
    const QByteArray back = CodePage::fromUnicode(text);
    if (QByteArrayView(back) != bytes)
        std::abort();
    return 0;
}
