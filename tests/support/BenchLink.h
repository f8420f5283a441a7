#pragma once

#include "support/EmulatorProcess.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

// The program's windows on a sign emulator's link for a benchmark: in a folder
// of their own, boxes answered by a fake, no port search and no timeout armed.
class BenchLink
{
public:
    explicit BenchLink(const QString& scenario = {});
    ~BenchLink();  // the windows go before the emulator
    BenchLink(const BenchLink&) = delete;
    BenchLink& operator=(const BenchLink&) = delete;

    // Creates the windows with the emulator's link as their port; false, with
    // the reason on stderr, when the emulator or its link is not up.
    bool open();

    const EmulatorProcess& emulator() const { return emulator_; }
    const FakePrompter& prompter() const { return prompter_; }

private:
    TestProgramFolder folder_;
    FakePrompter prompter_;
    EmulatorProcess emulator_;
};

// Runs the event loop until `done` or `limitMs` after `elapsed` started. A real
// event loop: QTest::qWaitFor sleeps between its checks and would be measured too.
void RunUntil(const QElapsedTimer& elapsed, qint64 limitMs, const std::function<bool()>& done);

// How long `bytes` take on the line at 115200 baud, ten bits a byte.
double LineTimeMs(qint64 bytes);
