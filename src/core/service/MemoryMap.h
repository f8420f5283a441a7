#pragma once

#include <QString>

#include <cstdint>

// What the memory-map window computes without a window.
namespace MemoryMap {

// The address the user typed: hexadecimal, "0x" in front allowed, read up to the
// first character that is not an ASCII hex digit (digits of other scripts end it); no number at all gives 0. Values too
// large for 32 bits stay at 0xFFFFFFFF (and are refused as addresses).
uint32_t ParseAddress(const QString& text);

// One byte as the window shows it: "%02X", or as one character in the code
// page (control characters as '.', since a line edit cannot show them).
QString ByteText(uint8_t byte, bool asCharacter);

// "0x%x".
QString AddressText(uint32_t address);

// What a dump's file holds once the dump ended: `holds` ("%1 holds the memory from %2 to
// %3, %4 bytes") filled in with the path and the range from the first address, or `noFile`
// when no byte was put in place.
QString DumpContentText(const QString& holds, const QString& noFile, const QString& path, qint64 bytes);

} // namespace MemoryMap
