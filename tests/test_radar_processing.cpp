// What the main window does with a DivoRedu download's records at its end:
// rows merged to the storing period by the chosen method, the progress
// window that alone takes input while it works, Abort, a second run refused,
// the hidden manual merge and the recalculation dialog.
#include "app/MainFormTexts.h"
#include "link/ControllerLink.h"
#include "config/CommonForm.h"
#include "config/RadioGroup.h"
#include "data/DataRecalcForm.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/SignState.h"
#include "service/RadarUnitLink.h"
#include "shell/ProgressForm.h"
#include "support/MainWindowFixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Unix time 15 minutes past a full hour: read as the start of that hour.
constexpr uint32_t FullHourStamp = 1779999300u;

// A km/h record as a page holds it, every class counted once (17 vehicles).
QByteArray kmhRecord(uint32_t stamp)
{
    QByteArray r("\xAA\x18", 2);
    for (int b = 0; b < 4; ++b)
        r.append(static_cast<char>((stamp >> (8 * b)) & 0xFF));
    r.append('\x03');
    r.append(17, '\x01');
    return r;
}

class RadarProcessingTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MainForm->Sign().DataCollectorCode = QStringLiteral("H");
        CommonForm->SetUnitByCode(0);
    }

    // `count` records a quarter hour apart from a full hour, as the pages handed them over.
    static void receiveQuarters(int count, uint32_t first = FullHourStamp)
    {
        for (int i = 0; i < count; ++i) {
            const QByteArray r = kmhRecord(first + 900u * static_cast<uint32_t>(i));
            MainForm->Statistics().AddRadarRecord(reinterpret_cast<const uint8_t*>(r.constData()),
                                                  static_cast<int>(r.size()) - 2);
        }
    }

    static QStringList minutesAndTotals()
    {
        QStringList rows;
        const DataTable& table = MainForm->Grid()->Table();
        for (int r = 1; r <= table.DataRowCount(); ++r)
            rows << table.Cell(0, r).right(2) + QLatin1Char(' ') + table.Cell(21, r);
        return rows;
    }
};

TEST_F(RadarProcessingTest, RowsAreMergedToTheStoringPeriodByTheChosenMethod)
{
    const struct
    {
        uint8_t period;
        int method;
        int quarters;
        QStringList rows;  // the minute of cell 0's time and the row's total
    } cases[] = {
        {0, 0, 3, {"00 17", "15 17", "30 17"}},
        {1, 0, 4, {"00 34", "30 34"}},
        // The old method labels an interval with its end; a quarter left over goes.
        {1, 1, 4, {"30 34"}},
        {2, 0, 8, {"00 68", "00 68"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << int(c.period) << " method " << c.method);
        MainForm->Grid()->Table().ClearData();
        MainForm->Statistics().State().StoringPeriod = c.period;
        MainForm->Statistics().SetRecalculationMethod(c.method);
        receiveQuarters(c.quarters);
        MainForm->RadarUnit().EndRadarDownload(false);
        EXPECT_EQ(minutesAndTotals(), c.rows);
        EXPECT_TRUE(MainForm->Statistics().State().DataRecords.empty());
        EXPECT_FALSE(MainForm->Statistics().State().ProcessingData);
        EXPECT_FALSE(ProgressForm->isVisible());
        EXPECT_EQ(ProgressForm->windowModality(), Qt::NonModal);
        EXPECT_EQ(MainForm->LabelUnit1->text(), QStringLiteral("kmh"));
    }
    showPrompts();
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(RadarProcessingTest, WhileRowsAreBuiltOnlyTheProgressWindowTakesInputAndAbortStopsThem)
{
    constexpr int Records = 500;
    receiveQuarters(Records);
    MainForm->CheckBoxDelete->setChecked(true);
    struct
    {
        bool ran = false;
        bool modal = false;
        bool abortShown = false;
        bool secondRunRefused = false;
        bool boxHeld = false;
    } seen;
    // Runs at the first turn of the events inside the work, before the first row.
    QTimer::singleShot(0, [&seen, this] {
        seen.ran = MainForm->Statistics().State().ProcessingData;
        seen.modal = ProgressForm->isVisible() && ProgressForm->windowModality() == Qt::ApplicationModal;
        seen.abortShown = ProgressForm->ButtonAbort->isVisibleTo(ProgressForm);
        MainForm->Prompts().message(QStringLiteral("queued meanwhile"));
        QCoreApplication::processEvents();
        seen.boxHeld = prompter.texts().isEmpty();
        seen.secondRunRefused = !MainForm->Statistics().RunRowWork([] { ADD_FAILURE() << "a second run started"; });
        ProgressForm->ButtonAbort->click();
    });
    MainForm->RadarUnit().EndRadarDownload(false);

    ASSERT_TRUE(seen.ran) << "the events never ran while the rows were built";
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.abortShown);
    EXPECT_TRUE(seen.secondRunRefused);
    EXPECT_TRUE(seen.boxHeld);
    EXPECT_TRUE(log().contains(QStringLiteral("Data processing is already running.\r\n")));
    // Stopped before the first row: the records wait unbuilt.
    EXPECT_EQ(MainForm->Grid()->Table().DataRowCount(), 0);
    EXPECT_EQ(MainForm->Statistics().State().DataRecords.size(), static_cast<size_t>(Records));
    EXPECT_FALSE(MainForm->Statistics().State().AbortDownload);
    EXPECT_FALSE(MainForm->Statistics().State().ProcessingData);
    // The box waited for the work; no erase is offered for rows never built, and the
    // end says what the table holds.
    showPrompts();
    const QString stopped = MainForm->Texts()
                                .RowProcessingStopped.arg(0)
                                .arg(Records)
                                .arg(Records)
                                .arg(MainForm->GridView().GridDateTimeText(
                                    MainForm->Statistics().State().DataRecords.front().Time));
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("queued meanwhile"), stopped}));
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusProcessingStopped);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
}

TEST_F(RadarProcessingTest, TheHiddenButtonMergesTheTableIntoHours)
{
    receiveQuarters(8);
    MainForm->Statistics().State().StoringPeriod = 0;
    MainForm->RadarUnit().EndRadarDownload(false);
    ASSERT_EQ(MainForm->Grid()->Table().DataRowCount(), 8);
    MainForm->Statistics().State().UnsavedData = false;

    MainForm->Button1Click();
    EXPECT_EQ(minutesAndTotals(), (QStringList{"00 68", "00 68"}));
    EXPECT_EQ(MainForm->Statistics().State().StoringPeriod, 0);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
    EXPECT_TRUE(log().contains(QStringLiteral("Egyórás összevonás következik.\r\n")));

    // Rows that cannot be put on the quarter-hour grid: nothing is merged.
    MainForm->Grid()->Table().ClearData();
    receiveQuarters(12, FullHourStamp + 7 * 60);
    MainForm->RadarUnit().EndRadarDownload(false);
    showPrompts();
    EXPECT_EQ(prompter.texts(), QStringList{MainForm->Texts().Rosszradarfw});
}

TEST_F(RadarProcessingTest, TheRecalculationDialogChoosesTheMethodForADivoReduSign)
{
    const struct
    {
        const char* collector;
        int method;
        bool oldChecked;
        bool enabled;
    } cases[] = {{"H", 0, false, true}, {"H", 1, true, true}, {"S", 1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collector);
        MainForm->Sign().DataCollectorCode = QString::fromLatin1(c.collector);
        MainForm->Statistics().SetRecalculationMethod(c.method);
        DataRecalcForm->show();
        EXPECT_EQ(DataRecalcForm->RadioOldMethod->isChecked(), c.oldChecked);
        EXPECT_EQ(DataRecalcForm->RadioNewMethod->isChecked(), !c.oldChecked);
        EXPECT_EQ(DataRecalcForm->RadioNewMethod->isEnabled(), c.enabled);
        EXPECT_EQ(DataRecalcForm->RadioOldMethod->isEnabled(), c.enabled);
        EXPECT_EQ(DataRecalcForm->ButtonOK->isEnabled(), c.enabled);
        DataRecalcForm->hide();
    }

    MainForm->Sign().DataCollectorCode = QStringLiteral("H");
    MainForm->Statistics().SetRecalculationMethod(0);
    DataRecalcForm->show();
    DataRecalcForm->RadioOldMethod->setChecked(true);
    DataRecalcForm->ButtonCancel->click();
    EXPECT_EQ(MainForm->Statistics().GetRecalculationMethod(), 0);
    EXPECT_FALSE(DataRecalcForm->isVisible());
    DataRecalcForm->show();
    DataRecalcForm->RadioOldMethod->setChecked(true);
    DataRecalcForm->ButtonOK->click();
    EXPECT_EQ(MainForm->Statistics().GetRecalculationMethod(), 1);
    EXPECT_FALSE(DataRecalcForm->isVisible());
    // Each choice carries its description for a screen reader.
    EXPECT_FALSE(DataRecalcForm->RadioNewMethod->accessibleDescription().isEmpty());
    EXPECT_EQ(DataRecalcForm->LabelOldMethod->buddy(), DataRecalcForm->RadioOldMethod);
}

} // namespace
