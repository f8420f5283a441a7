#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The controller firmware as its bootloader takes it: 64-byte pages, numbered
// from 12 on, sent raw (no controller frame) from the last page to the first.
namespace ControllerFirmware {

constexpr int PageSize = 64;
constexpr int ImageSize = 65536;  // 1024 pages; a file must stay below it
constexpr int FirstPage = 12;
constexpr char Fill = '\xFF';     // erased flash: past the end of the file
constexpr int HeaderSize = 8;
constexpr int RecordSize = 68;

constexpr char HeaderMarker = '*';
constexpr char RecordMarker = ':';

// Pages a file of this many bytes fills, a partial last page included.
int PageCount(uint32_t fileSize);

// The 65,536-byte image: the file from offset 0, the rest 0xFF.
QByteArray MakeImage(QByteArrayView file);

// '*', 0, first page, end page (one past the last) and page count big endian,
// checksum: all 8 bytes sum to 0 modulo 256.
QByteArray BuildHeader(int firstPage, int pageCount);

// ':', page number (image page + first page) big endian, the page's 64 bytes,
// checksum: all 68 bytes sum to 0 modulo 256. Bytes beyond the image read 0xFF.
QByteArray BuildPageRecord(const QByteArray& image, int imagePage, int firstPage);

enum class FileStatus { Loaded, CannotOpen, NotRegular, TooLarge, Empty };

struct File
{
    FileStatus status = FileStatus::CannotOpen;
    QByteArray image;  // MakeImage of the content when Loaded
    uint32_t size = 0; // bytes read
};

// Reads a firmware file: a regular file below ImageSize only (a FIFO would
// block the read for good). An empty file is refused like a too large one:
// the bootloader would report a completed update of nothing.
File Load(const QString& path);

} // namespace ControllerFirmware
