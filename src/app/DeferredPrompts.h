#pragma once

#include "app/Services.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

// Boxes that reply handlers, timeouts and other link code want shown. A box
// runs its own event loop, in which the receive tick goes on; shown from a
// handler, the next reply would open the next box inside it. So handlers only
// queue: the boxes come after the tick has returned, one at a time, and a text
// already waiting or on screen is not queued again. The answer to a question
// carries the work on from there.
class DeferredPrompts : public QObject
{
    Q_OBJECT
public:
    using Answer = std::function<void(bool yes)>;

    explicit DeferredPrompts(QObject* parent = nullptr);

    void message(const QString& text, const QString& title = {}, Prompter::Icon icon = Prompter::Icon::None);
    // Yes/No; the answer runs under the handler guard once the user has chosen.
    void askYesNo(const QString& text, Answer answer, const QString& title = {},
                  Prompter::Icon icon = Prompter::Icon::Warning,
                  Prompter::Default defaultButton = Prompter::Default::Yes);
    // OK/Abort; true for OK.
    void askOkAbort(const QString& text, Answer answer, const QString& title = {},
                    Prompter::Icon icon = Prompter::Icon::Information);

    // Waiting, not counting the one on screen.
    int pendingCount() const { return static_cast<int>(queue_.size()); }
    bool isShowing() const { return showing_; }
    bool isQueuedOrShown(const QString& text) const;
    // Forgets what waits (the program ends, or a test starts afresh).
    void clear();

    // While held, boxes only queue: long work that lets the events run keeps
    // them from opening in its middle. Holds nest.
    void hold();
    void release();

private:
    enum class Kind { Message, YesNo, OkAbort };
    struct Entry
    {
        Kind kind;
        QString text;
        QString title;
        Prompter::Icon icon;
        Answer answer;
        Prompter::Default defaultButton = Prompter::Default::Yes;
    };

    void enqueue(Entry entry);
    void scheduleNext();
    void showNext();

    std::deque<Entry> queue_;
    QString shownText_;
    bool showing_ = false;
    bool scheduled_ = false;
    int held_ = 0;
};
