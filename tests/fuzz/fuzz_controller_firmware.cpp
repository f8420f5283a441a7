// Any file as a controller firmware: loaded only when it has 1 to 65,535
// bytes; the image is the file padded with 0xFF; the header and every page
// record have their size and sum to 0.
#include "link/ControllerFirmware.h"
#include "FuzzFile.h"

#include <cstdlib>

namespace {

// Adds the bytes modulo 256 through uint8_t wraparound, so a block passes when its checksum byte
// cancels the rest; for example, 0x10 and 0xF0 sum to 0.
uint8_t sum8(const QByteArray& bytes)
{
    uint8_t sum = 0;
    for (const char b : bytes)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b));
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Fw = ControllerFirmware;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Fw::File file = Fw::Load(fuzzFile("fuzz.bin", data, size));
    // Loading must succeed exactly when the file has at least one byte and fewer than ImageSize
    // bytes; empty and oversized files must fail.
    const bool loadable = size > 0 && size < size_t(Fw::ImageSize);
    if ((file.status == Fw::FileStatus::Loaded) != loadable)
        std::abort();
    if (!loadable)
        return 0;
    if (file.size != size || file.image != Fw::MakeImage(bytes) || file.image.size() != Fw::ImageSize)
        std::abort();
    if (QByteArrayView(file.image).first(bytes.size()) != bytes)
        std::abort();
    for (qsizetype i = bytes.size(); i < file.image.size(); ++i) {
        if (file.image[i] != Fw::Fill)
            std::abort();
    }
    // Pages must cover every file byte and still fit the image: at least one, at most ImageSize /
    // PageSize.
    const int pages = Fw::PageCount(file.size);
    if (pages < 1 || pages > Fw::ImageSize / Fw::PageSize || pages * Fw::PageSize < int(size))
        std::abort();
    const QByteArray header = Fw::BuildHeader(Fw::FirstPage, pages);
    if (header.size() != Fw::HeaderSize || sum8(header) != 0)
        std::abort();
    for (int page = 0; page < pages; ++page) {
        // From offset 3, each record must carry the page's PageSize bytes of the image, starting
        // at page * PageSize.
        const QByteArray record = Fw::BuildPageRecord(file.image, page, Fw::FirstPage);
        if (record.size() != Fw::RecordSize || sum8(record) != 0 ||
            record.mid(3, Fw::PageSize) != file.image.mid(page * Fw::PageSize, Fw::PageSize))
            std::abort();
    }
    return 0;
}
