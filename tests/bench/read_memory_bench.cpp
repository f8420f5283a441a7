// Reads the whole 1 KiB sign memory (64 request/reply pairs) from the sign
// emulator at 115200 baud and prints the elapsed time over the line time of
// the bytes exchanged. 1.0 would be the line itself.
#include "app/Forms.h"
#include "app/MainForm.h"
#include "link/SerialPort.h"
#include "support/EmulatorProcess.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TestProgramFolder folder;
    FakePrompter prompter;
    EmulatorProcess emulator;
    if (!emulator.isReady()) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(emulator.errorString()));
        return 1;
    }
    CreateAllForms();
    MainForm->TimeOut.setEnabled(false);
    MainForm->PortSearchActive = false;
    MainForm->PortHandle = OpenSerialPort(emulator.linkPath() + QStringLiteral(":115200,8,N,1"));
    if (!MainForm->PortHandle) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(emulator.linkPath()));
        return 1;
    }

    constexpr int Blocks = 64;
    int received = 0;
    qint64 bytes = 0;
    QElapsedTimer elapsed;
    qint64 sentAt = 0, writeNs = 0, replyNs = 0;
    std::function<void()> requestNext = [&] {
        const int address = received * 16;
        const QByteArray request{"[", 1};
        QByteArray payload = request;
        payload.append(static_cast<char>(address & 0xFF)).append(static_cast<char>(address >> 8));
        MainForm->CallbackPending = 1;
        MainForm->ReadCallback = [&](const uint8_t*, int) {
            ++received;
            replyNs += elapsed.nsecsElapsed() - sentAt;
            if (received < Blocks)
                QMetaObject::invokeMethod(qApp, [&] { requestNext(); }, Qt::QueuedConnection);
        };
        sentAt = elapsed.nsecsElapsed();
        MainForm->SendRequest(payload, ']', 2000);
        writeNs += elapsed.nsecsElapsed() - sentAt;
        bytes += 3 + 4;       // request frame
        bytes += 1 + 18 + 5;  // reply frame and its line feed
    };

    elapsed.start();
    requestNext();
    // A real event loop: QTest::qWaitFor sleeps between its checks and would be measured too.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (received == Blocks || !prompter.shown.empty() || elapsed.elapsed() > 60000)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    const bool done = received == Blocks;
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    FreeAllForms();
    if (!done || received != Blocks) {
        std::fprintf(stderr, "read %d of %d blocks\n", received, Blocks);
        return 1;
    }
    const double lineMs = static_cast<double>(bytes) * 10.0 / 115200.0 * 1000.0;
    std::printf("sign memory read: %d blocks, %lld bytes, %.1f ms, line time %.1f ms, ratio %.2f\n", Blocks,
                static_cast<long long>(bytes), ms, lineMs, ms / lineMs);
    std::printf("write %.2f ms, reply %.2f ms per block\n", writeNs / 1e6 / Blocks, replyNs / 1e6 / Blocks);
    return 0;
}
