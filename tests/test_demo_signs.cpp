// The ready signs of the emulator that `scripts/run.sh --emulator` starts: each
// connects and its download fills the table.
#include "app/MainFormTexts.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/SignState.h"
#include "service/RadarUnitLink.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/EmulatorWindows.h"

#include <QFile>

namespace {

QString scenario(const char* name)
{
    QFile file(QStringLiteral(SIGNDESK_SOURCE_DIR "/tools/sign-emulator/scenarios/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

} // namespace

class DemoSigns : public EmulatorWindows
{
};

TEST_F(DemoSigns, EachConnectsAndItsDownloadGivesRows)
{
    const struct
    {
        const char* file;
        const char* collector;
        int rows;
    } cases[] = {{"demo.scenario", "S", 300}, {"demo-radar.scenario", "H", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EmulatorProcess sign(scenario(c.file));
        ASSERT_TRUE(sign.isReady()) << sign.errorString().toStdString();
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
        // The connection ends with the radar information, a moment after the storing parameters.
        ASSERT_TRUE(waitForConnection(sign));
        EXPECT_EQ(MainForm->Sign().DataCollectorCode, QLatin1String(c.collector));

        // run.sh dates the controller's records just before the run; here the period starts before them.
        MainForm->DatePicker->setDate(QDate(2026, 1, 1));
        MainForm->ButtonDownloadClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return !ProgressForm->isVisible() && !ReplyTimerRunning() &&
                       MainForm->RadarUnit().State().AwaitedRadarReply == 0 && !MainForm->Statistics().State().ProcessingData;
            },
            30000));
        EXPECT_EQ(MainForm->Grid()->Table().DataRowCount(), c.rows);
        EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
        EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join(QLatin1Char('|')).toStdString();
        FreeAllForms();
    }
}
