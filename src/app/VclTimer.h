#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A timer with the semantics the program's handlers rely on:
// - enabling a running timer does not restart it;
// - changing the interval of a running timer restarts it (setting the same value does nothing);
// - an interval of 0 or less never fires, though the timer stays enabled;
// - the handler runs under the handler guard.
class VclTimer : public QObject
{
    Q_OBJECT
public:
    explicit VclTimer(int intervalMs = 1000, QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    int Interval() const { return interval_; }
    void setInterval(int intervalMs);

    int Tag = 0;

    void setOnTimer(std::function<void()> handler) { onTimer_ = std::move(handler); }

    // Stops counting while staying enabled, until resume() or a change of state
    // or interval: a timer that only needs to beat while there is work.
    void pause() { timer_.stop(); }
    void resume();

    // True while the underlying timer counts down (enabled with a usable interval).
    bool isCounting() const { return timer_.isActive(); }
    // Milliseconds to the next tick, -1 when not counting.
    int remainingTime() const { return timer_.remainingTime(); }

signals:
    void fired();

private:
    void update();
    void fire();

    QTimer timer_;
    bool enabled_ = false;
    int interval_;
    std::function<void()> onTimer_;
};
