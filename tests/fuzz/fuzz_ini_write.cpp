// A read-modify-write of one value in any INI file: the first byte says how
// many of the next bytes are the value, the rest is the file. The value reads
// back as written (less what the profile rules strip), never makes a line of
// its own, and the file grows by at most the section line and the key line.
#include "app/CodePage.h"
#include "app/WinIniFile.h"
#include "FuzzFile.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

// What a read gives for a written value: blanks for line breaks and NUL, then
// the ends trimmed, one pair of quotes dropped and the length cut.
QString expectedRead(QString value)
{
    for (QChar& c : value) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    qsizetype from = 0, to = value.size();
    while (from < to && isBlank(value[from]))
        ++from;
    while (to > from && isBlank(value[to - 1]))
        --to;
    value = value.sliced(from, to - from);
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        value = value.sliced(1, value.size() - 2);
    return value.left(WinIniFile::MaxValueLength);
}

// Lines as the reader takes them: each ends at CR LF, LF or CR alone.
qsizetype lineCount(const QByteArray& bytes)
{
    qsizetype ends = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++ends;
    }
    return ends + (bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r') ? 0 : 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t valueLength = std::min<size_t>(data[0], size - 1);
    const QString value = CodePage::toUnicode(QByteArrayView(reinterpret_cast<const char*>(data + 1),
                                                             static_cast<qsizetype>(valueLength)));
    const QString path = fuzzFile("fuzz.ini", data + 1 + valueLength, size - 1 - valueLength);
    QFile before(path);
    if (!before.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray old = before.readAll();
    before.close();

    WinIniFile ini(path);
    if (!ini.writeString(QStringLiteral("Serial"), QStringLiteral("Port"), value))
        std::abort();
    QFile after(path);
    if (!after.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray written = after.readAll();
    if (lineCount(written) > lineCount(old) + 2)
        std::abort();
    if (WinIniFile(path).readString(QStringLiteral("Serial"), QStringLiteral("Port")) != expectedRead(value))
        std::abort();
    return 0;
}
