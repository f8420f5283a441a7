// Counts how often the program wakes while idle: timer events and posted calls
// of the whole program, and beats of the receive tick, per second, first with
// an open port to the sign emulator on which nothing comes, then without a port.
#include "app/MainForm.h"
#include "link/ConnectionState.h"
#include "link/SerialPort.h"
#include "support/BenchLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

class WakeCounter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++timers;
        else if (event->type() == QEvent::MetaCall)
            ++posted;
        return QObject::eventFilter(watched, event);
    }
    long timers = 0;
    long posted = 0;
};

void measureIdle(const char* what)
{
    constexpr qint64 SettleMs = 500;
    constexpr qint64 IdleMs = 3000;
    // A plain event loop ended by one timer: its own wake-up is the only one added.
    const auto idleFor = [](qint64 ms) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
        loop.exec();
    };
    idleFor(SettleMs);
    QElapsedTimer elapsed;

    WakeCounter counter;
    long ticks = 0;
    const QMetaObject::Connection counting = QObject::connect(&MainForm->RxTimer, &VclTimer::fired, [&] { ++ticks; });
    qApp->installEventFilter(&counter);
    elapsed.start();
    idleFor(IdleMs);
    const double seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    qApp->removeEventFilter(&counter);
    QObject::disconnect(counting);
    std::printf("idle %s: %.1f timer events/s, %.1f posted calls/s, receive tick %.1f beats/s\n", what,
                static_cast<double>(counter.timers) / seconds, static_cast<double>(counter.posted) / seconds,
                static_cast<double>(ticks) / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    FakeLocale locale;
    BenchLink link;
    if (!link.open())
        return 1;
    MainForm->show();
    MainForm->RxTimer.setInterval(5);
    MainForm->RxTimer.setEnabled(true);

    measureIdle("with an open port");
    CloseSerialPort(MainForm->Connection().PortHandle);
    measureIdle("without a port");
    return 0;
}
