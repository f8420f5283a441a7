/*
 * Parsing and formatting for the memory-map window: typed addresses, byte cells, address labels
 * and the summary of a finished dump.
 */
#include "service/MemoryMap.h"

#include "app/CodePage.h"
#include "link/SignMemory.h"

#include <QByteArray>

namespace MemoryMap {

uint32_t ParseAddress(const QString& text)
{
    QString digits = text.trimmed();
    // The prefix is removed once only, so "0x0x10" stops at the second 'x' and gives 0.
    if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    uint64_t value = 0;
    for (const QChar c : digits) {
        // ASCII only: QChar::isDigit would take the digits of every script.
        const char16_t u = c.unicode();
        const int digit = (u >= u'0' && u <= u'9')   ? u - u'0'
                          : (u >= u'a' && u <= u'f') ? u - u'a' + 10
                          : (u >= u'A' && u <= u'F') ? u - u'A' + 10
                                                     : -1;
        // The first non-hex character ends reading: "1Fg" gives 0x1F, and an empty text gives 0.
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Checked after each digit, so the 64-bit value never overflows before it saturates.
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

QString ByteText(uint8_t byte, bool asCharacter)
{
    if (!asCharacter)
        return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    // Bytes 0x80 to 0xFF are not caught here and go to the code page.
    if (byte < 0x20 || byte == 0x7F)
        return QStringLiteral(".");
    return CodePage::toUnicode(QByteArray(1, static_cast<char>(byte)));
}

QString AddressText(uint32_t address)
{
    // Lower case and unpadded: 512 gives "0x200".
    return QStringLiteral("0x%1").arg(address, 0, 16);
}

QString DumpContentText(const QString& holds, const QString& noFile, const QString& path, qint64 bytes)
{
    // Zero or a negative count means no file content to describe.
    if (bytes <= 0)
        return noFile;
    // The range starts at address 0 and ends at bytes - 1: 1024 bytes gives 0x0 to 0x3ff.
    return holds.arg(path,
                     AddressText(MemoryAddressMin),
                     AddressText(MemoryAddressMin + static_cast<uint32_t>(bytes) - 1),
                     QString::number(bytes));
}

} // namespace MemoryMap
