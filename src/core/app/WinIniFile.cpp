#include "app/WinIniFile.h"

#include "app/CheckedFile.h"
#include "app/CodePage.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

// Only ASCII blanks: a no-break space (0xA0 in the code page) is text.
QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.sliced(1, value.size() - 2);
    return value;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<int> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint32 value = 0; // wraps like the 32-bit original
    for (const QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + quint32(d);
    }
    return static_cast<int>(value);
}

std::optional<int> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        value = value * 10 + (u - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

std::optional<int> parseInteger(QStringView text)
{
    if (text.startsWith(u'$'))
        return parseHex(text.sliced(1));
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        return parseHex(text.sliced(2));
    return parseDecimal(text);
}

// A line break or NUL inside a value would start a line, or a section, of its own.
QString singleLine(QString text)
{
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return text;
}

// Far above any settings or language file; a larger one is not read.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// Missing file: empty, and no cause. A file that is there but cannot be read
// (or is no regular file, or too large): the cause.
QString readBytes(const QString& fileName, QByteArray& bytes)
{
    bytes.clear();
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return {};
    CheckedFile::Read read = CheckedFile::ReadRegular(fileName, MaxFileBytes);
    switch (read.Outcome) {
    case CheckedFile::Read::Status::Ok: break;
    case CheckedFile::Read::Status::NotRegular: return QStringLiteral("it is not a regular file");
    case CheckedFile::Read::Status::TooLarge:
        return QStringLiteral("it is larger than %1 bytes").arg(MaxFileBytes);
    case CheckedFile::Read::Status::CannotOpen:
        return read.Error.isEmpty() ? QStringLiteral("cannot read the file") : read.Error;
    }
    bytes = std::move(read.Bytes);
    return {};
}

} // namespace

struct WinIniFile::Document
{
    struct Line
    {
        QString text;
        QString end; // "\r\n", "\n", "\r", or empty on a last line without one
    };
    struct Entry
    {
        qsizetype line;
        QString key;
        QString value; // trimmed, quotes still on
    };
    struct Section
    {
        QString name;
        qsizetype lastContentLine; // the header or the last line that is not blank
        QList<Entry> entries;
    };

    QByteArray bytes;
    QList<Line> lines;
    QList<Section> sections;
    QString lineEnd; // of the lines a write adds or changes

    explicit Document(QByteArray fileBytes)
        : bytes(std::move(fileBytes))
    {
        // Every byte decodes to one character and back, so writing the lines
        // out again reproduces the file exactly. A line ends at CR LF, LF or CR.
        const QString text = CodePage::toUnicode(bytes);
        const qsizetype size = text.size();
        qsizetype start = 0;
        while (start < size) {
            qsizetype end = start;
            while (end < size && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            if (end == size) {
                lines.append({text.sliced(start), {}});
                break;
            }
            const qsizetype next = text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n' ? end + 2 : end + 1;
            lines.append({text.sliced(start, end - start), text.sliced(end, next - end)});
            start = next;
        }
        // New and changed lines end as all lines of the file do (so a file of CR
        // or LF alone stays one), otherwise in CR LF.
        for (const Line& line : lines) {
            if (line.end.isEmpty())
                continue;
            if (lineEnd.isEmpty()) {
                lineEnd = line.end;
            } else if (line.end != lineEnd) {
                lineEnd = kCrLf;
                break;
            }
        }
        if (lineEnd.isEmpty())
            lineEnd = kCrLf;

        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringView line = trimmed(lines[i].text);
            if (line.isEmpty())
                continue;
            if (line.front() == u'[') {
                const qsizetype close = line.indexOf(u']');
                const QStringView name = close < 0 ? line.sliced(1) : line.sliced(1, close - 1);
                sections.append({trimmed(name).toString(), i, {}});
                continue;
            }
            if (sections.isEmpty()) // lines before the first section belong to none
                continue;
            sections.back().lastContentLine = i;
            if (line.front() == u';')
                continue;
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const QStringView key = trimmed(line.first(equals));
            if (key.isEmpty())
                continue;
            sections.back().entries.append({i, key.toString(), trimmed(line.sliced(equals + 1)).toString()});
        }
    }

    const Section* section(QStringView name) const
    {
        for (const Section& s : sections) {
            if (sameName(s.name, name))
                return &s;
        }
        return nullptr;
    }

    const Entry* entry(QStringView sectionName, QStringView key) const
    {
        const Section* s = section(sectionName);
        if (!s)
            return nullptr;
        for (const Entry& e : s->entries) {
            if (sameName(e.key, key))
                return &e;
        }
        return nullptr;
    }

    // Inserts a line before index `at`, giving an unended last line its line end.
    void insertLine(qsizetype at, const QString& text)
    {
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = lineEnd;
        lines.insert(at, {text, lineEnd});
    }

    QByteArray toBytes() const
    {
        QString text;
        for (const Line& line : lines)
            text += line.text + line.end;
        return CodePage::fromUnicode(text);
    }
};

WinIniFile::WinIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString WinIniFile::fileName() const
{
    return m_fileName;
}

std::shared_ptr<const WinIniFile::Document> WinIniFile::current() const
{
    if (!m_cache) {
        QByteArray bytes;
        if (!readBytes(m_fileName, bytes).isEmpty())
            bytes.clear(); // an unreadable file reads as empty
        m_cache = std::make_shared<const Document>(std::move(bytes));
    }
    return m_cache;
}

std::optional<QString> WinIniFile::value(const QString& section, const QString& key) const
{
    const auto document = current();
    const Document::Entry* entry = document->entry(section, key);
    if (!entry)
        return std::nullopt;
    const QStringView text = unquoted(entry->value);
    return text.first(std::min(text.size(), MaxValueLength)).toString();
}

QString WinIniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int WinIniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> text = value(section, key);
    return text ? parseInteger(*text).value_or(defaultValue) : defaultValue;
}

bool WinIniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool WinIniFile::sectionExists(const QString& section) const
{
    return current()->section(section) != nullptr;
}

bool WinIniFile::valueExists(const QString& section, const QString& key) const
{
    return current()->entry(section, key) != nullptr;
}

QStringList WinIniFile::readSectionKeys(const QString& section) const
{
    const auto document = current();
    QStringList keys;
    if (const Document::Section* s = document->section(section)) {
        for (const Document::Entry& e : s->entries)
            keys.append(e.key);
    }
    return keys;
}

bool WinIniFile::writeString(const QString& rawSection, const QString& rawKey, const QString& rawValue)
{
    const QString section = singleLine(rawSection);
    const QString key = singleLine(rawKey);
    const QString value = singleLine(rawValue);
    QByteArray bytes;
    m_error = readBytes(m_fileName, bytes);
    m_readFailed = !m_error.isEmpty();
    if (m_readFailed)
        return false; // never overwrite a file we could not read
    Document document(std::move(bytes));

    const QString line = key + u'=' + value;
    if (const Document::Entry* entry = document.entry(section, key)) {
        document.lines[entry->line] = {entry->key + u'=' + value, document.lineEnd};
    } else if (const Document::Section* s = document.section(section)) {
        const qsizetype after = s->entries.isEmpty() ? s->lastContentLine : s->entries.back().line;
        document.insertLine(after + 1, line);
    } else {
        document.insertLine(document.lines.size(), u'[' + section + u']');
        document.insertLine(document.lines.size(), line);
    }

    const QByteArray written = document.toBytes();
    // A file in a folder we may not create files in is still written, though not atomically.
    m_error = CheckedFile::Replace(m_fileName, written, true);
    if (!m_error.isEmpty())
        return false;
    m_cache = std::make_shared<const Document>(written);
    return true;
}

bool WinIniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool WinIniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
