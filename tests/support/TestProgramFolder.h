#pragma once

#include "app/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A program folder and current folder of the test's own, with the project's
// Lang.ini unless the test wants none.
class TestProgramFolder
{
public:
    enum class Lang { Copy, None };

    explicit TestProgramFolder(Lang lang = Lang::Copy)
        : previousCurrent_(QDir::currentPath())
    {
        if (lang == Lang::Copy)
            QFile::copy(QStringLiteral(SIGNDESK_SOURCE_DIR "/resources/Lang.ini"), file(QStringLiteral("Lang.ini")));
        ProgramFolder::setPath(dir_.path());
        QDir::setCurrent(dir_.path());
    }
    ~TestProgramFolder()
    {
        QDir::setCurrent(previousCurrent_);
        ProgramFolder::setPath({});
    }

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile out(file(name));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // The project's Lang.ini with `lang` ("En", "Hu") chosen; read when the windows are made.
    void chooseLanguage(const QByteArray& lang) const
    {
        QFile shipped(QStringLiteral(SIGNDESK_SOURCE_DIR "/resources/Lang.ini"));
        shipped.open(QIODevice::ReadOnly);
        write(QStringLiteral("Lang.ini"), shipped.readAll().replace("\r\nLang=En\r\n", "\r\nLang=" + lang + "\r\n"));
    }
    // Log files written into the current folder.
    QStringList logFiles() const
    {
        return QDir(dir_.path()).entryList({QStringLiteral("Log*.txt")}, QDir::Files);
    }

private:
    QTemporaryDir dir_;
    QString previousCurrent_;
};
