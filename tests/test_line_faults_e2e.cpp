// Long operations against the emulator, each with another action started while it
// runs, as a technician tried them: the operation runs on to its end.
#include "link/ControllerLink.h"
#include "support/LongOperations.h"

#include <QAbstractButton>

#include <functional>

namespace {

using Faults = LongOperations;

TEST_F(Faults, AMenuItemDuringACollectorDownloadLeavesItWhole)
{
    EmulatorProcess sign(collectorScenario());
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    const qsizetype before = received(sign).size();
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("O"), 2));
    MainForm->MenuIdentRead->trigger();
    ASSERT_TRUE(idle());
    EXPECT_EQ(rows(), CollectorRecords);
    for (const QString& code : received(sign).mid(before))
        EXPECT_TRUE(code == QStringLiteral("L") || code == QStringLiteral("O")) << code.toStdString();
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    // Closing now asks about the rows, with No the default.
    EXPECT_FALSE(MainForm->FormCloseQuery());
    EXPECT_EQ(prompter.defaultOf(MainForm->Texts().NoSave), Prompter::Default::No);
}

TEST_F(Faults, AMenuItemDuringARadarDownloadLeavesItWhole)
{
    EmulatorProcess sign(radarScenario());
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    const qsizetype before = received(sign).size();
    MainForm->ButtonDownloadClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).size() >= before + 3; }, 20000));
    MainForm->MenuRazovudRead->trigger();
    ASSERT_TRUE(idle());
    EXPECT_EQ(rows(), RadarRecords);
    EXPECT_EQ(received(sign).mid(before).count(QStringLiteral("<0E>")), 0);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
}

TEST_F(Faults, OtherActionsDuringARadarUploadLeaveItWhole)
{
    const struct
    {
        const char* name;
        bool controllerFile;
        std::function<void()> act;
    } cases[] = {
        {"read radar variables", false, [] { MainForm->MenuRazovudRadarSettingsRead->trigger(); }},
        {"download", false, [] { MainForm->ButtonDownload->click(); }},
        {"firmware update", true, [] { MainForm->MenuFirmUpdate->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorProcess sign;
        ASSERT_TRUE(sign.isReady());
        connect(sign);
        prompter.fileNames = {radarFirmware("s1.frm")};
        if (c.controllerFile)
            offerControllerFirmware();
        MainForm->MenuRazovudFirmwareClick();
        ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 2));
        const qsizetype before = received(sign).size();
        c.act();
        ASSERT_TRUE(idle(60000));
        for (const QString& code : received(sign).mid(before))
            EXPECT_TRUE(code == QStringLiteral("<84>") || code == QStringLiteral("<81>")) << code.toStdString();
        EXPECT_EQ(received(sign).last(), QStringLiteral("<81>"));
        ASSERT_FALSE(prompter.shown.empty());
        EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FirmFinish);
        EXPECT_FALSE(MainForm->Firmware().RadarFirmwareMode);
        FreeAllForms();
        prompter.shown.clear();
        prompter.fileNames.clear();
    }
}

TEST_F(Faults, ClosingDuringARadarUploadAsksFirst)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    prompter.fileNames = {radarFirmware("s1.frm")};
    MainForm->MenuRazovudFirmwareClick();
    ASSERT_TRUE(waitForCode(sign, QStringLiteral("<84>"), 1));
    EXPECT_FALSE(MainForm->FormCloseQuery());
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_TRUE(prompter.shown.back().question);
    EXPECT_EQ(prompter.shown.back().defaultButton, Prompter::Default::No);
    ASSERT_TRUE(idle(60000));
    EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FirmFinish);
}

TEST_F(Faults, MenuItemsDuringAControllerUploadSendNothingIntoTheBootloader)
{
    EmulatorProcess sign;
    ASSERT_TRUE(sign.isReady());
    connect(sign);
    offerControllerFirmware();
    MainForm->MenuFirmUpdateClick();
    ASSERT_TRUE(waitForBootPages(sign, 4));
    const qsizetype before = received(sign).size();
    MainForm->MenuIdentRead->trigger();
    MainForm->MenuRazovudRead->trigger();
    prompter.fileNames = {radarFirmware("s1.frm")};
    MainForm->MenuRazovudFirmware->trigger();
    ASSERT_TRUE(idle(60000));
    EXPECT_EQ(received(sign).size(), before);
    EXPECT_EQ(bootPages(sign), FirmwarePages);
    EXPECT_EQ(prompter.texts().last(), MainForm->Texts().FirmFinish);
    // The radar's file was never asked for.
    EXPECT_EQ(prompter.fileNames.size(), 1u);
}

} // namespace
