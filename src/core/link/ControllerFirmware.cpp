/*
 * Prepares a controller firmware file for its bootloader. Load reads the file through CheckedFile
 * and pads it into a fixed image with MakeImage. BuildHeader announces the page range, and
 * BuildPageRecord wraps one 64-byte page of that image with its target page number. Header and
 * records each end in a checksum byte that brings their byte sum to 0.
 */
#include "link/ControllerFirmware.h"

#include "app/CheckedFile.h"

namespace ControllerFirmware {

namespace {

// Two's complement of the 8-bit sum, so that the record sums to 0.
char checksum(const QByteArray& bytes)
{
    uint8_t sum = 0;
    for (const char b : bytes)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
    // When the sum is already 0, 0x100 wraps to 0 in the cast, so the checksum byte is 0.
    return static_cast<char>(static_cast<uint8_t>(0x100 - sum));
}

void appendBigEndian16(QByteArray& out, int value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

} // namespace

int PageCount(uint32_t fileSize)
{
    // Rounds up: 130 bytes fill 2 whole pages plus a partial one, so 3.
    return static_cast<int>(fileSize / PageSize) + (fileSize % PageSize != 0 ? 1 : 0);
}

QByteArray MakeImage(QByteArrayView file)
{
    QByteArray image(ImageSize, Fill);
    // At most ImageSize bytes of the file are copied; the rest of the image stays Fill.
    image.replace(0, qMin<qsizetype>(file.size(), ImageSize), file.first(qMin<qsizetype>(file.size(), ImageSize)));
    return image;
}

QByteArray BuildHeader(int firstPage, int pageCount)
{
    QByteArray header;
    header.append(HeaderMarker);
    header.append('\0');
    // Only the low byte of the first page fits here. For first page 12 and 3 pages the header
    // reads '*', 0, 12, 0, 15, 0, 3, checksum.
    header.append(static_cast<char>(firstPage & 0xFF));
    appendBigEndian16(header, firstPage + pageCount);
    appendBigEndian16(header, pageCount);
    header.append(checksum(header));
    return header;
}

QByteArray BuildPageRecord(const QByteArray& image, int imagePage, int firstPage)
{
    QByteArray record;
    record.reserve(RecordSize);
    record.append(RecordMarker);
    appendBigEndian16(record, imagePage + firstPage);
    const qsizetype start = static_cast<qsizetype>(imagePage) * PageSize;
    for (qsizetype i = start; i < start + PageSize; ++i)
        record.append(i >= 0 && i < image.size() ? image[i] : Fill);
    record.append(checksum(record));
    return record;
}

File Load(const QString& path)
{
    File result;
    // The limit ImageSize − 1 keeps every accepted file strictly below the image size.
    const CheckedFile::Read read = CheckedFile::ReadRegular(path, ImageSize - 1);
    switch (read.Outcome) {
    case CheckedFile::Read::Status::Ok: break;
    // The result keeps its default CannotOpen status.
    case CheckedFile::Read::Status::CannotOpen: return result;
    case CheckedFile::Read::Status::NotRegular: result.status = FileStatus::NotRegular; return result;
    case CheckedFile::Read::Status::TooLarge: result.status = FileStatus::TooLarge; return result;
    }
    const QByteArray& content = read.Bytes;
    if (content.isEmpty()) {
        result.status = FileStatus::Empty;
        return result;
    }
    result.status = FileStatus::Loaded;
    result.image = MakeImage(content);
    result.size = static_cast<uint32_t>(content.size());
    return result;
}

} // namespace ControllerFirmware
