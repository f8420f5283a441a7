#pragma once

#include "app/MainFormTexts.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorWindows.h"

#include <QAction>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>

// The long operations against the emulator: each started as the user starts it,
// with waits for its first progress and for its end.
class LongOperations : public EmulatorWindows
{
protected:
    // Every action that talks to the sign (none opens a window when it is refused).
    static QList<QObject*> signActions()
    {
        return {MainForm->MenuCommon,       MainForm->MenuIdentRead,  MainForm->MenuErase,
                MainForm->MenuSerialSearch, MainForm->MenuFirmUpdate, MainForm->MenuRazovudRead,
                MainForm->MenuRazovudRadarSettingsRead, MainForm->MenuRazovudFirmware, MainForm->MenuAlap,
                MainForm->ButtonDownload};
    }
    static bool enabled(QObject* control)
    {
        if (auto* action = qobject_cast<QAction*>(control))
            return action->isEnabled();
        return qobject_cast<QWidget*>(control)->isEnabled();
    }

    static constexpr int CollectorRecords = 600;
    static constexpr int RadarRecords = 1200;
    static constexpr int FirmwarePages = 128;

    static QString collectorScenario()
    {
        return QStringLiteral("record.count = %1\nrecord.seed = 7\nrecord.start = 2026-03-01 00:00\n").arg(CollectorRecords);
    }
    static QString radarScenario() { return QStringLiteral("ident.radar-type = 3\nradar.generate = %1\n").arg(RadarRecords); }
    static QString radarFirmware(const char* name)
    {
        return QStringLiteral(SIGNDESK_SOURCE_DIR "/tests/data/radarfw/") + QLatin1String(name);
    }

    // Connected, the connection's boxes shown and forgotten.
    void connect(const EmulatorProcess& sign)
    {
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
        ASSERT_TRUE(waitForConnection(sign));
        ASSERT_TRUE(idle());
        prompter.shown.clear();
        // The download period holds every record of the emulator.
        MainForm->DatePicker->setDate(QDate(2026, 1, 1));
    }

    // Connected to `sign` (started with a short --restart-ms), then a software reset: the
    // restart wait runs with a quick count, the sign soon back from its bootloader.
    void connectAndRestart(const EmulatorProcess& sign)
    {
        connect(sign);
        MainForm->Firmware().RestartTickMs = 40;
        MainForm->ControllerUpdate().SoftwareReset();
        ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->FwUpdateTimer.Enabled(); }, 5000));
    }

    // Nothing awaited, no row work, no box waiting to be shown.
    static bool idle(int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
            [] {
                return !ReplyTimerRunning() && !MainForm->Firmware().FirmwareUploadActive &&
                       !MainForm->Firmware().RadarFirmwareMode && !MainForm->Statistics().State().ProcessingData &&
                       MainForm->Prompts().pendingCount() == 0 && !MainForm->Prompts().isShowing() &&
                       MainForm->Connection().RxLength == 0;
            },
            timeoutMs);
    }

    // Bounded wait until the emulator received `count` frames of the code.
    static bool waitForCode(const EmulatorProcess& sign, const QString& code, int count, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return received(sign).count(code) >= count; }, timeoutMs);
    }

    // Bounded wait until the bootloader took `count` page records.
    static bool waitForBootPages(const EmulatorProcess& sign, int count, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return bootPages(sign) >= count; }, timeoutMs);
    }
    static int bootPages(const EmulatorProcess& sign)
    {
        int pages = 0;
        for (const auto& line : sign.logLines(QStringLiteral("BOOT")))
            pages += line.rest.startsWith(QStringLiteral("page ")) ? 1 : 0;
        return pages;
    }

    // A controller firmware file of FirmwarePages pages, as the file dialog hands it over.
    void offerControllerFirmware()
    {
        ASSERT_TRUE(files.isValid());
        QRandomGenerator random(20170312u);
        QByteArray bytes(FirmwarePages * 64, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(256));
        const QString path = files.filePath(QStringLiteral("fw.bin"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        prompter.fileNames.push_back(path);
    }

    static int rows() { return MainForm->Grid()->Table().DataRowCount(); }

    QTemporaryDir files;
};
