/*
 * Keeps the enabled flag and the interval apart from the QTimer and lets it count only when both
 * allow it: update() restarts it on a change, and fire() passes each tick to the signal and then
 * to the guarded handler.
 */
#include "app/VclTimer.h"

#include "app/HandlerGuard.h"

VclTimer::VclTimer(int intervalMs, QObject* parent)
    : QObject(parent)
    , interval_(intervalMs)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &VclTimer::fire);
}

void VclTimer::setEnabled(bool enabled)
{
    // Returning early on an unchanged value keeps a running timer from restarting.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void VclTimer::setInterval(int intervalMs)
{
    if (intervalMs == interval_)
        return;
    interval_ = intervalMs;
    update();
}

void VclTimer::resume()
{
    if (enabled_ && interval_ > 0 && !timer_.isActive())
        timer_.start(interval_);
}

void VclTimer::update()
{
    timer_.stop();
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

void VclTimer::fire()
{
    // A timeout already queued when the timer was disabled is dropped here.
    if (!enabled_)
        return;
    emit fired();
    if (onTimer_)
        runGuarded(onTimer_);
}
