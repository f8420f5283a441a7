#include "app/CheckedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace CheckedFile {

bool WriteAll(QFileDevice& file, QByteArrayView bytes)
{
    // A short write sets no error; writing the rest again brings out its cause.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return file.flush();
}

QString Replace(const QString& path, QByteArrayView bytes, bool directWriteFallback, bool* created)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(directWriteFallback);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (created)
        *created = opened;
    if (!opened)
        return file.errorString();
    // commit() would rename a file whose flush failed over the old one.
    if (!WriteAll(file, bytes)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

bool OpenToAppend(QFile& file, bool& created)
{
    created = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly);
    if (created)
        return true;
    // The first attempt's cause stands when there is no file to add to.
    if (!file.exists())
        return false;
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
}

QString Append(QFile& file, QByteArrayView bytes, bool created)
{
    const qint64 oldSize = file.size();
    if (WriteAll(file, bytes))
        return {};
    const QString error = file.errorString();
    // Closed first: the close would flush what is still buffered after the cut.
    // Cutting back frees what the failed write took, so it succeeds on a full disk too.
    const QString name = file.fileName();
    file.close();
    if (created)
        QFile::remove(name);
    else
        QFile::resize(name, oldSize);
    return error;
}

namespace {

#ifdef Q_OS_UNIX
// Opened without blocking (a FIFO without a writer would block the open), then checked by its handle.
Read::Status openRegular(const QString& path, QFile& file, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return Read::Status::CannotOpen;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Read::Status::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return Read::Status::CannotOpen;
    }
    return Read::Status::Ok;
}
#else
Read::Status openRegular(const QString& path, QFile& file, QString& error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Read::Status::NotRegular;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return Read::Status::CannotOpen;
    }
    return Read::Status::Ok;
}
#endif

} // namespace

Read ReadRegular(const QString& path, qint64 maxBytes)
{
    Read result;
    QFile file;
    result.Outcome = openRegular(path, file, result.Error);
    if (result.Outcome != Read::Status::Ok)
        return result;
    if (file.size() > maxBytes) {
        result.Outcome = Read::Status::TooLarge;
        return result;
    }
    // One byte more than allowed tells a file that grew since its size was read.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.Outcome = Read::Status::CannotOpen;
        result.Error = file.errorString();
        return result;
    }
    if (bytes.size() > maxBytes) {
        result.Outcome = Read::Status::TooLarge;
        return result;
    }
    result.Bytes = std::move(bytes);
    return result;
}

} // namespace CheckedFile
