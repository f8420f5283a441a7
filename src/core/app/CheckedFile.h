#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;
class QFileDevice;

// Every file the program writes or reads goes through here. A write counts
// only when each byte and the flush behind it reached the disk: a buffered
// write "succeeds" and the flush at close is where a full disk shows. A read
// takes regular files only (a FIFO or a device would block or never end) and
// no more than its kind of file can hold.
namespace CheckedFile {

// Writes all of `bytes` and flushes them; false leaves the cause in the file's errorString().
bool WriteAll(QFileDevice& file, QByteArrayView bytes);

// Replaces the file at `path` with `bytes`; the old file stays unless all of
// them were written. Empty on success, otherwise the cause; `created` tells
// whether the new file could be made at all. `directWriteFallback`: in a
// folder where no temporary file can be made, the file itself is written (not
// atomically).
QString Replace(const QString& path, QByteArrayView bytes, bool directWriteFallback = false, bool* created = nullptr);

// Opens `file` (named already) to add to its end, making it when it is
// missing; `created` tells which, for Append.
bool OpenToAppend(QFile& file, bool& created);

// Appends `bytes` to a file opened by name; on failure the file is closed and
// cut back to its old size, so no half line stays, and removed when `created`
// says that this write made it, so that a failed write leaves nothing behind.
// Empty on success, otherwise the cause.
QString Append(QFile& file, QByteArrayView bytes, bool created = false);

struct Read
{
    enum class Status { Ok, CannotOpen, NotRegular, TooLarge };
    Status Outcome = Status::CannotOpen;
    QByteArray Bytes; // the whole file when Ok
    QString Error;    // the cause when it could not be opened or read
};

// The whole file at `path` when it is a regular file of at most `maxBytes`.
Read ReadRegular(const QString& path, qint64 maxBytes);

} // namespace CheckedFile
