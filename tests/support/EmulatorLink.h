#pragma once

#include "app/MainForm.h"
#include "link/ConnectionState.h"
#include "link/SerialPort.h"
#include "support/ArmReply.h"
#include "support/EmulatorProcess.h"
#include "support/MainWindowFixture.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

// Opens the emulator's link as the main window's port in place of the scripted
// one and lets the receive tick run as in the program.
inline void LinkMainWindowTo(const EmulatorProcess& emulator)
{
    setSerialPortOpener(nullptr);
    MainForm->Connection().PortHandle = OpenSerialPort(emulator.linkPath() + QStringLiteral(":115200,8,N,1"));
    ASSERT_TRUE(MainForm->Connection().PortHandle);
    MainForm->RxTimer.setInterval(5);
    MainForm->RxTimer.setEnabled(true);
}

// The program's windows (a MainWindowFixture or one built on it) on a sign
// emulator that each test starts with its own scenario.
template <class Fixture = MainWindowFixture>
class EmulatorLinked : public Fixture
{
protected:
    void start(const QString& scenario, const QStringList& args = {})
    {
        emulator = std::make_unique<EmulatorProcess>(scenario, args);
        ASSERT_TRUE(emulator->isReady()) << emulator->errorString().toStdString();
        LinkMainWindowTo(*emulator);
    }

    // The payloads of the frames the emulator received, in order.
    QList<QByteArray> received() const
    {
        QList<QByteArray> payloads;
        for (const auto& f : emulator->frames(EmulatorProcess::Direction::ToSign))
            payloads.append(f.bytes.mid(2, f.bytes.size() - 4));
        return payloads;
    }

    // Bounded wait until the emulator received `frames` frames and the program awaits nothing.
    bool waitFor(int frames) const
    {
        return emulator->waitForFrames(EmulatorProcess::Direction::ToSign, frames, 10000) &&
               QTest::qWaitFor([] { return !ReplyTimerRunning() && MainForm->Connection().RxLength == 0; }, 10000);
    }

    std::unique_ptr<EmulatorProcess> emulator;
};

using EmulatorLinkFixture = EmulatorLinked<>;
