#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// An INI file read and written the way the Windows profile functions do it:
// names match without regard to case, the first matching section and key win,
// values are trimmed and lose one pair of enclosing quotes, and a write changes
// one line in place and leaves every other byte of the file alone. The file is
// in code page 1250; its lines end in CR LF, LF or CR alone.
//
// Reads come from one reading of the file, taken at the object's first read:
// a window reads all its keys from that. Each write reads the file on disk
// afresh and changes its one line there, so several objects on one file (or
// another program) never lose each other's changes; the object then reads
// what it wrote. A CR, LF or NUL in a name or value is written as a blank: a
// value never makes a line of its own.
class WinIniFile
{
public:
    // Values longer than this are cut when read.
    static constexpr qsizetype MaxValueLength = 2047;

    explicit WinIniFile(QString fileName);

    QString fileName() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal that fits 32 bits, or hex after "0x", "0X" or "$"; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer other than 0 is true; text such as "false" gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Keys of the first matching section, as spelled in the file, in file order.
    QStringList readSectionKeys(const QString& section) const;

    // Each write updates the file on disk at once; false when it cannot be read or written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    // Why the last write failed (a full disk, a file that could not be read, ...).
    QString errorString() const { return m_error; }
    // The last write failed because the file could not be read: nothing was written.
    bool readFailed() const { return m_readFailed; }

private:
    struct Document;

    // The file as first read, or as last written by this object.
    std::shared_ptr<const Document> current() const;
    // The value as read (unquoted and cut), or nothing when the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    QString m_fileName;
    QString m_error;
    bool m_readFailed = false;
    mutable std::shared_ptr<const Document> m_cache;
};
