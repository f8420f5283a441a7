#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows code page 1250 (Central European), the encoding of our text files and
// of the sign's 8-bit texts. Every byte maps to one character and back, so a
// file decoded and encoded again keeps every byte.
namespace CodePage {

QString toUnicode(QByteArrayView bytes);

// Characters the code page cannot hold become '?'.
QByteArray fromUnicode(QStringView text);

} // namespace CodePage
