#pragma once

#include "app/Application.h"
#include "app/Forms.h"
#include "app/LogWriter.h"
#include "app/MainForm.h"
#include "app/CodePage.h"
#include "support/FakeServices.h"
#include "support/ScriptedPort.h"
#include "support/TestProgramFolder.h"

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
        MainForm->TimeOut.setEnabled(false);
        MainForm->TimeOut.Tag = 0;
        MainForm->PortSearchActive = false;
        MainForm->PortHandle = OpenSerialPort(QStringLiteral("COM1:115200,8,N,1"));
        prompter.shown.clear();
    }
    void TearDown() override
    {
        FreeAllForms();
        setSerialPortOpener(nullptr);
        Application::ResetTermination();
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
};
