#pragma once

// A scratch file that a fuzz target writes its input to, for parsers that read files.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

inline QString fuzzFile(const char* name, const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (size > 0 && file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != qint64(size))
        std::abort();
    return path;
}
