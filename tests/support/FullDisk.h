#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// A folder on a filesystem of its own that the test fills to the last byte:
// a small tmpfs, which needs the right to mount (root, as the tests run here
// and in CI). Without it `ready()` is false and `why()` says why.
class FullDisk
{
public:
    FullDisk()
    {
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, "size=1m") != 0) {
            why_ = QStringLiteral("cannot mount a small tmpfs to fill: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ready() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile out(file(name));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }

    // Takes every byte left, once the test has put its files in place.
    void fill() const
    {
        const int fd = ::open(QFile::encodeName(file(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray chunk(512, 'x');
        while (::write(fd, chunk.constData(), static_cast<size_t>(chunk.size())) > 0) {
        }
        ::close(fd);
    }

private:
    QTemporaryDir dir_;
    QString why_;
    bool mounted_ = false;
};
