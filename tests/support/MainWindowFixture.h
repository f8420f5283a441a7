#pragma once

#include "app/Application.h"
#include "app/Forms.h"
#include "app/LogWriter.h"
#include "app/MainForm.h"
#include "app/CodePage.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "support/ArmReply.h"
#include "support/FakeServices.h"
#include "support/ScriptedPort.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

// The program's windows in a folder of their own, with a scripted port in
// place of the serial line and the timers left to the test.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setSerialPortOpener(port.opener());
        CreateAllForms();
        MainForm->RxTimer.setEnabled(false);
        DisarmReply();
        MainForm->Connection().PortSearchActive = false;
        // The connection that creation started ends here, as its timeout would end it.
        MainForm->Link().EndExchange();
        MainForm->Connection().PortHandle = OpenSerialPort(QStringLiteral("COM1:115200,8,N,1"));
        MainForm->Connection().RxClockMs = [this] { return nowMs; };
        prompter.shown.clear();
    }
    void TearDown() override
    {
        FreeAllForms();
        setSerialPortOpener(nullptr);
        Application::ResetTermination();
    }

    // Lets the boxes that the link queued come up (the fake prompter answers them).
    // Bounded wait until an acknowledge taken no longer waits for a quiet line (its closure has run).
    static bool WaitForQuietLine(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([] { return !MainForm->Link().QuietAwaited(); }, timeoutMs);
    }

    static void showPrompts()
    {
        for (int i = 0; i < 100 && (MainForm->Prompts().pendingCount() > 0 || MainForm->Prompts().isShowing()); ++i)
            QCoreApplication::processEvents();
    }

    // What the program wrote while `action` ran.
    QByteArray sent(const std::function<void()>& action)
    {
        const qsizetype before = port.writes().size();
        action();
        return port.writes().mid(before).join();
    }

    // One receive tick that reads these bytes; what the program wrote meanwhile.
    QByteArray tick(const QByteArray& bytes)
    {
        return sent([&] {
            port.queueRead(bytes);
            MainForm->RxTimerTimer();
        });
    }

    QString log() const
    {
        return CodePage::toUnicode(folder.read(LogWriter::fileName(clock.now())));
    }

    TestProgramFolder folder;
    FakePrompter prompter;
    FakeClock clock;
    FakeLocale locale;
    ScriptedPort port;
    // The receive tick's clock: silence is what the test says it is.
    qint64 nowMs = 1000;
};
