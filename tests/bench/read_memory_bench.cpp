// Reads the whole 1 KiB sign memory (64 request/reply pairs) from the sign
// emulator at 115200 baud and prints the elapsed time over the line time of
// the bytes exchanged. 1.0 would be the line itself.
#include "app/MainForm.h"
#include "link/ControllerLink.h"
#include "support/ArmReply.h"
#include "support/BenchLink.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    BenchLink link;
    if (!link.open())
        return 1;

    constexpr int Blocks = 64;
    int received = 0;
    qint64 bytes = 0;
    QElapsedTimer elapsed;
    qint64 sentAt = 0, writeNs = 0, replyNs = 0;
    std::function<void()> requestNext = [&] {
        const auto address = static_cast<uint32_t>(received * 16);
        sentAt = elapsed.nsecsElapsed();
        SetReplyInterval(2000);
        MainForm->Link().readMemory(address, [&](const uint8_t*, int) {
            ++received;
            replyNs += elapsed.nsecsElapsed() - sentAt;
            if (received < Blocks)
                QMetaObject::invokeMethod(qApp, [&] { requestNext(); }, Qt::QueuedConnection);
        });
        writeNs += elapsed.nsecsElapsed() - sentAt;
        bytes += 3 + 4;       // request frame
        bytes += 1 + 18 + 5;  // reply frame and its line feed
    };

    elapsed.start();
    requestNext();
    RunUntil(elapsed, 60000, [&] { return received == Blocks || !link.prompter().shown.empty(); });
    const bool done = received == Blocks;
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    if (!done || received != Blocks) {
        std::fprintf(stderr, "read %d of %d blocks\n", received, Blocks);
        return 1;
    }
    const double lineMs = LineTimeMs(bytes);
    std::printf("sign memory read: %d blocks, %lld bytes, %.1f ms, line time %.1f ms, ratio %.2f\n", Blocks,
                static_cast<long long>(bytes), ms, lineMs, ms / lineMs);
    std::printf("write %.2f ms, reply %.2f ms per block\n", writeNs / 1e6 / Blocks, replyNs / 1e6 / Blocks);
    return 0;
}
