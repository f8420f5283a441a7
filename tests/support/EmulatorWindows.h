#pragma once

#include "app/Application.h"
#include "app/CodePage.h"
#include "app/Forms.h"
#include "app/LogWriter.h"
#include "app/MainForm.h"
#include "link/ConnectionState.h"
#include "link/PortList.h"
#include "link/SerialPort.h"
#include "service/RadarUnitLink.h"
#include "support/ArmReply.h"
#include "support/EmulatorProcess.h"
#include "support/FakeServices.h"
#include "support/TestProgramFolder.h"

#include <QTest>

#include <functional>

#include <gtest/gtest.h>

// Records what the program showed and lets a test act while a box "stands".
class HookedPrompter : public FakePrompter
{
public:
    void message(const QString& text, const QString& title, Icon icon) override
    {
        FakePrompter::message(text, title, icon);
        if (onMessage)
            onMessage(text);
    }
    // A question stands, open as the desktop's box would be, while onQuestion runs.
    bool askYesNo(const QString& text, const QString& title, Icon icon, Default defaultButton) override
    {
        if (onQuestion) {
            const Services::OpenDialog open;
            onQuestion(text);
        }
        return FakePrompter::askYesNo(text, title, icon, defaultButton);
    }
    std::function<void(const QString&)> onMessage;
    std::function<void(const QString&)> onQuestion;
};

// The program's windows against sign emulators over pseudo-terminals: the
// emulators' links are listed after the system's ports, and only they open,
// so that a search never touches a device of the machine.
class EmulatorWindows : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FreeAllForms();
        setSerialPortOpener(nullptr);
        qunsetenv(ExtraPortsVariable);
        Application::ResetTermination();
    }

    // Creates the windows with rizu.ini holding `settings` (the splash left out).
    // A probe of the search waits probeTimeoutMs instead of 8 s.
    void startProgram(const QStringList& ports, const QByteArray& settings, int probeTimeoutMs = 1500)
    {
        const QByteArray text = QByteArray(settings).replace("\n", "\r\n") + "[Form]\r\nLogonscreen=0\r\n";
        folder.write(QStringLiteral("rizu.ini"), text);
        qputenv(ExtraPortsVariable, ports.join(QLatin1Char(';')).toUtf8());
        setSerialPortOpener([ports](const PortSettings& settings) -> std::unique_ptr<SerialPort> {
            if (!ports.contains(settings.device))
                return nullptr;
            return QtSerialPort::open(settings);
        });
        CreateAllForms();
        MainForm->Connection().ProbeTimeoutMs = probeTimeoutMs;
    }

    // Command codes the emulator received, in order.
    static QStringList received(const EmulatorProcess& emu)
    {
        QStringList codes;
        for (const EmulatorProcess::Frame& frame : emu.frames(EmulatorProcess::Direction::ToSign))
            codes.append(frame.code);
        return codes;
    }

    // Bounded wait for the end of the connection: its last step, the radar information, answered.
    static bool waitForConnection(const EmulatorProcess& emu)
    {
        return QTest::qWaitFor(
            [&] {
                return received(emu).contains(QStringLiteral("<0E>")) && !ReplyTimerRunning() &&
                       MainForm->RadarUnit().State().AwaitedRadarReply == 0;
            },
            15000);
    }

    // Bounded wait until the emulator received `count` commands, the program awaits
    // nothing and the boxes it queued have been shown.
    static bool waitForQuiet(const EmulatorProcess& emu, int count, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                return emu.frames(EmulatorProcess::Direction::ToSign).size() >= count && !ReplyTimerRunning() &&
                       MainForm->Connection().RxLength == 0 && MainForm->Prompts().pendingCount() == 0;
            },
            timeoutMs);
    }

    QString log() const { return CodePage::toUnicode(folder.read(LogWriter::fileName(clock.now()))); }

    TestProgramFolder folder;
    HookedPrompter prompter;
    FakeClock clock;
    FakeLocale locale;
};
