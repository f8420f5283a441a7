/*
 * Queues message and question boxes and shows them later, one at a time, from a posted zero-delay
 * timer. Each request goes through enqueue, which drops a text already waiting or on screen, then
 * through scheduleNext, which posts showNext at most once, and not while a box is showing or a
 * hold is in force. showNext pops the front entry, runs the prompter under the handler guard, then
 * runs the answer, then schedules the next entry. hold and release count nested holds, and the
 * last release starts the scheduling again.
 */
#include "app/DeferredPrompts.h"

#include "app/HandlerGuard.h"

#include <QTimer>

DeferredPrompts::DeferredPrompts(QObject* parent) : QObject(parent) {}

void DeferredPrompts::message(const QString& text, const QString& title, Prompter::Icon icon)
{
    enqueue({Kind::Message, text, title, icon, {}});
}

void DeferredPrompts::askYesNo(const QString& text, Answer answer, const QString& title, Prompter::Icon icon,
                               Prompter::Default defaultButton)
{
    enqueue({Kind::YesNo, text, title, icon, std::move(answer), defaultButton});
}

void DeferredPrompts::askOkAbort(const QString& text, Answer answer, const QString& title, Prompter::Icon icon)
{
    enqueue({Kind::OkAbort, text, title, icon, std::move(answer)});
}

bool DeferredPrompts::isQueuedOrShown(const QString& text) const
{
    if (showing_ && shownText_ == text)
        return true;
    for (const Entry& e : queue_) {
        if (e.text == text)
            return true;
    }
    return false;
}

void DeferredPrompts::clear()
{
    queue_.clear();
}

void DeferredPrompts::hold()
{
    ++held_;
}

void DeferredPrompts::release()
{
    // A release without a matching hold is ignored, so the count never drops below zero.
    if (held_ > 0 && --held_ == 0)
        scheduleNext();
}

void DeferredPrompts::enqueue(Entry entry)
{
    // A device repeating a reply must not pile up boxes of the same text.
    if (isQueuedOrShown(entry.text))
        return;
    queue_.push_back(std::move(entry));
    scheduleNext();
}

void DeferredPrompts::scheduleNext()
{
    if (showing_ || scheduled_ || held_ > 0 || queue_.empty())
        return;
    scheduled_ = true;
    // Posted, so the box never opens inside the handler that queued it.
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        showNext();
    });
}

void DeferredPrompts::showNext()
{
    // Checked again here: a hold taken after the post leaves this call doing nothing, and the next
    // release reschedules.
    if (showing_ || held_ > 0 || queue_.empty())
        return;
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    showing_ = true;
    shownText_ = entry.text;
    // Starts true, and a Message entry never changes it.
    bool yes = true;
    runGuarded([&] {
        Prompter& prompter = Services::prompter();
        switch (entry.kind) {
        case Kind::Message:
            prompter.message(entry.text, entry.title, entry.icon);
            break;
        case Kind::YesNo:
            yes = prompter.askYesNo(entry.text, entry.title, entry.icon, entry.defaultButton);
            break;
        case Kind::OkAbort:
            yes = prompter.askOkAbort(entry.text, entry.title, entry.icon);
            break;
        }
    });
    // Cleared before the answer runs, so an answer that queues the same text again is accepted.
    showing_ = false;
    shownText_.clear();
    if (entry.answer)
        runGuarded([&] { entry.answer(yes); });
    scheduleNext();
}
