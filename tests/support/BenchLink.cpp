/*
 * Runs the program's windows against a started sign emulator for benchmarks, with the event-loop
 * wait and the line-time arithmetic that the measurements use. open() needs the emulator to be
 * ready. It then creates every form, stops the reply timer and the port search, and ends the
 * exchange that creation began. Only after that does it open the emulator's link as the port. The
 * destructor frees the forms.
 */
#include "support/BenchLink.h"

#include "app/Forms.h"
#include "app/MainForm.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/SerialPort.h"
#include "support/ArmReply.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>

BenchLink::BenchLink(const QString& scenario)
    : emulator_(scenario)
{
}

BenchLink::~BenchLink()
{
    // Members are destroyed after this body, so the forms are freed while the emulator process
    // still runs.
    FreeAllForms();
}

bool BenchLink::open()
{
    if (!emulator_.isReady()) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(emulator_.errorString()));
        return false;
    }
    CreateAllForms();
    StopReplyTimer();
    MainForm->Connection().PortSearchActive = false;
    // The connection that creation started ends here, as its timeout would end it.
    MainForm->Link().EndExchange();
    // The port text is the link path followed by its line settings: 115200 baud, 8 data bits, no
    // parity, 1 stop bit.
    MainForm->Connection().PortHandle = OpenSerialPort(emulator_.linkPath() + QStringLiteral(":115200,8,N,1"));
    if (!MainForm->Connection().PortHandle) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(emulator_.linkPath()));
        return false;
    }
    return true;
}

void RunUntil(const QElapsedTimer& elapsed, qint64 limitMs, const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Polled every millisecond; the limit counts from when `elapsed` was started, not from
        // this call, so time spent before the call already counts against it.
        if (done() || elapsed.elapsed() > limitMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

double LineTimeMs(qint64 bytes)
{
    // Ten bits per byte at 115200 baud: 1152 bytes take 1152 × 10 / 115200 × 1000 = 100 ms.
    return static_cast<double>(bytes) * 10.0 / 115200.0 * 1000.0;
}
