// The frame scanner on any bytes, fed in pieces at any times, with a reply
// awaited or not: every frame it gives is whole and checks out, it never holds
// more than its capacity, every byte is accounted for, and silence once nothing
// is awaited leaves nothing behind.
#include "link/ControllerFrame.h"
#include "link/FrameScanner.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameScanner scanner;
    qint64 now = 0;
    qint64 fed = 0;
    qint64 out = 0;
    bool awaited = false;
    size_t i = 0;
    while (i < size) {
        // A control byte: how many bytes come next and how much later; the
        // largest count also turns the awaited reply on or off.
        const uint8_t control = data[i++];
        const size_t count = std::min<size_t>(size - i, (control & 0x1F) + 1);
        if ((control & 0x1F) == 0x1F)
            awaited = !awaited;
        scanner.setReplyAwaited(awaited);
        now += (control >> 5) * 40;
        const QByteArrayView piece(reinterpret_cast<const char*>(data + i), static_cast<qsizetype>(count));
        i += count;
        fed += static_cast<qint64>(count) - scanner.feed(piece, now);
        while (const auto frame = scanner.next(now)) {
            const QByteArray& f = frame->bytes;
            out += f.size();
            if (frame->kind == FrameScanner::Kind::Controller) {
                QByteArray payload;
                if (!parseControllerFrame(f, payload) || f.size() != uint8_t(f[1]) + 1 || f.back() != '\n')
                    std::abort();
            } else if (uint8_t(f.front()) != 0xF3 || uint8_t(f.back()) != 0xFC || f.size() < 5) {
                std::abort();
            }
        }
        if (scanner.size() > FrameScanner::Capacity)
            std::abort();
    }
    if (fed != out + scanner.droppedBytes() + scanner.size())
        std::abort();
    scanner.setReplyAwaited(false);
    now += FrameScanner::StaleMs;
    while (const auto frame = scanner.next(now))
        ;
    if (!scanner.isEmpty())
        std::abort();
    return 0;
}
