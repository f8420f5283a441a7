/*
 * Tests DeferredPrompts, which queues message boxes and questions and shows them later from the
 * event loop, one at a time. A message equal to one already waiting or on screen is dropped. Each
 * answer is passed to its handler, and an exception from a handler is shown as a message while the
 * queue goes on. The fake prompter records every box's text and hands out the canned answers in
 * order.
 */
#include "app/DeferredPrompts.h"
#include "support/FakeServices.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A prompter whose box queues more boxes while it is on screen, as a reply
// handler running in a box's event loop would.
class ReentrantPrompter : public FakePrompter
{
public:
    // depth counts the boxes open at once; maxDepth keeps the highest value reached.
    DeferredPrompts* prompts = nullptr;
    int depth = 0;
    int maxDepth = 0;

    void message(const QString& text, const QString& title, Icon icon) override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        FakePrompter::message(text, title, icon);
        // Each box queues five equal messages and runs the event loop after each one. A box must
        // not open from inside this call.
        for (int i = 0; i < 5; ++i) {
            prompts->message(QStringLiteral("again"));
            QCoreApplication::processEvents();
        }
        --depth;
    }
};

} // namespace

TEST(DeferredPrompts, ShowsAfterTheCallerReturnedOneAtATimeWithoutDuplicates)
{
    ReentrantPrompter prompter;
    DeferredPrompts prompts;
    prompter.prompts = &prompts;

    // Queuing only records the box; nothing is shown until control returns to the event loop.
    prompts.message(QStringLiteral("Time out"));
    prompts.message(QStringLiteral("Time out"));
    prompts.message(QStringLiteral("too old"));
    EXPECT_TRUE(prompter.shown.empty()) << "nothing may open inside the handler that queued it";
    // The two equal "Time out" messages merge into one waiting box.
    EXPECT_EQ(prompts.pendingCount(), 2);

    // Waits up to two seconds until nothing is queued and no box is on screen.
    QTRY_COMPARE_WITH_TIMEOUT(prompts.pendingCount() + (prompts.isShowing() ? 1 : 0), 0, 2000);
    EXPECT_EQ(prompter.maxDepth, 1) << "a box opened inside another box";
    // "again" is shown only once: the first box's five copies merge into one, and copies queued
    // while that box is on screen are dropped.
    EXPECT_EQ(prompter.texts(), (QStringList{"Time out", "too old", "again"}));
}

TEST(DeferredPrompts, AnswersCarryTheWorkOnAndAThrowingAnswerDoesNotStopTheQueue)
{
    FakePrompter prompter;
    // Answers are handed out in the order the questions are shown: true to the yes/no question,
    // false to the ok/abort one.
    prompter.answers = {true, false, true};
    DeferredPrompts prompts;
    std::vector<bool> answers;

    // The handler records its answer and then throws, so the test can check that the answer still
    // arrived and that later boxes still opened.
    prompts.askYesNo(QStringLiteral("Erase?"), [&](bool yes) {
        answers.push_back(yes);
        throw std::runtime_error("handler failed");
    });
    prompts.askOkAbort(QStringLiteral("Go on?"), [&](bool yes) { answers.push_back(yes); });
    prompts.message(QStringLiteral("Ready"));

    QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(answers.size()), 2, 2000);
    // Both kinds of question pass a bool: yes and ok count as true.
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // The guard showed the exception's message; the queue went on to the last box.
    QTRY_VERIFY_WITH_TIMEOUT(prompter.texts().contains(QStringLiteral("Ready")), 2000);
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral("handler failed")));
}
