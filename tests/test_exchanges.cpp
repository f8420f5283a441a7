// Every exchange with the sign ends clean: its reply dropped, late or corrupt,
// the next user action runs as it would from a fresh connection, nothing goes
// out that nobody asked for, and no row is lost or doubled. End to end against
// the sign emulator.
#include "app/MainFormTexts.h"
#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/ModemForm.h"
#include "config/StoreForm.h"
#include "config/StringGrid.h"
#include "config/TimeForm.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "link/ConnectionState.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "service/MemoryReadForm.h"
#include "shell/ProgressForm.h"
#include "support/ArmReply.h"
#include "support/RadarRecords.h"
#include "support/EmulatorWindows.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSet>

namespace {

using Direction = EmulatorProcess::Direction;

// Schedules on with a weekday and a Sunday switch point.
const QString Schedules = QStringLiteral(
    "param.general = 45 4D 55 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 01 64 0A 5A 32 46 03 02 01 3C\n"
    "schedule.weekday = 07 30 0A 5A 32 46 03 02 3C FF 00 00 00 00 00 00 00 00 22 00 14 50 28 3C 05 "
    "03 FA FF 00 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 00 00\n"
    "schedule.sunday = 09 15 05 50 30 40 01 00 1E FF 00 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 "
    "00 00 FF 00 00 00 00 00 00 00 00 FF 00 00 00 00 00 00 00 00\n");

// A radar record store: count km/h records a quarter hour apart.
QString radarRecords(int count)
{
    QString scenario;
    for (int i = 0; i < count; ++i) {
        scenario += QStringLiteral("radar.record.%1 = %2\n").arg(i).arg(radarRecordHex(i));
    }
    return scenario;
}

// The rows of the table as text, and whether any two data rows are the same.
QString tableSummary()
{
    const DataTable& table = MainForm->Grid()->Table();
    QStringList rows;
    QSet<QString> distinct;
    for (int r = 1; r < table.RowCount() - 1; ++r) {
        const QString row = table.Row(r).join(QLatin1Char('|'));
        rows.append(row);
        distinct.insert(row);
    }
    return QStringLiteral("%1 rows, %2 distinct, unsaved %3, first %4, last %5")
        .arg(rows.size())
        .arg(distinct.size())
        .arg(MainForm->Statistics().State().UnsavedData)
        .arg(rows.value(0), rows.value(rows.size() - 1));
}

QString gridText(StringGrid* grid)
{
    QStringList cells;
    for (int r = 1; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            cells.append(grid->Cells(c, r));
    return cells.join(QLatin1Char(','));
}

// Nothing awaited, nothing deferred, no box waiting, no row work running.
bool idle()
{
    return !ReplyTimerRunning() && MainForm->Connection().RxLength == 0 && MainForm->Prompts().pendingCount() == 0 &&
           !MainForm->Prompts().isShowing() && !MainForm->ParancsTimer.Enabled() && !MainForm->Statistics().State().ProcessingData &&
           !MainForm->RxTimer2.Enabled();
}

// The memory map's write: the bytes of the user's n-th write since the row's start.
// The write after a faulted one repeats its bytes, as a user presses Write again;
// every faulted write starts from bytes other than the sign holds.
int MemoryWritesMade = 0;
QString MemoryBytesWritten;

void writeMemoryMapBytes()
{
    const int pattern = (MemoryWritesMade + 1) / 2 % 2;
    ++MemoryWritesMade;
    MemoryBytesWritten.clear();
    for (int tag = 0; tag < 16; ++tag) {
        const QString text = QStringLiteral("%1").arg(0xA0 + 0x10 * pattern + tag, 2, 16, QLatin1Char('0')).toUpper();
        MemoryReadForm->EditD[static_cast<size_t>(tag)]->setText(text);
        MemoryBytesWritten += text;
    }
    MemoryReadForm->EditKezdoCim->setText(QStringLiteral("3F0"));
    MemoryReadForm->ButtonWriteClick();
}

// What the sign holds, read back through the memory map, against what was written.
QString memoryMapReadBack()
{
    MemoryReadForm->ButtonReadClick();
    EXPECT_TRUE(QTest::qWaitFor([] { return idle(); }, 10000));
    QString held;
    for (QLineEdit* e : MemoryReadForm->EditD)
        held += e->text();
    return held == MemoryBytesWritten ? QStringLiteral("the sign holds the bytes written")
                                      : QStringLiteral("the sign holds %1, written %2").arg(held, MemoryBytesWritten);
}

struct ExchangeCase
{
    const char* name;
    QString scenario;
    // The command whose reply the faults hit, named as the emulator's faults name it.
    const char* command;
    // Longer than the exchange's reply timeout.
    int delayMs;
    // The user's action; it starts the exchange.
    std::function<void(QTemporaryDir&)> action;
    // What the action left, to compare with a run on a fresh connection.
    std::function<QString(QTemporaryDir&)> result;
    // Prepares the window the action needs, after the connection.
    std::function<void()> prepare = [] {};
    // Faults after which the faulted run itself ends as the clean one: a doubled reply,
    // and the radar's refusal just ahead of its answer (the refused request goes out once more).
    QStringList survived = {};
};

// The last box shown: what a walk over the radar's variables ends with.
QString lastBox()
{
    const QStringList shown = dynamic_cast<FakePrompter&>(Services::prompter()).texts();
    return shown.value(shown.size() - 1);
}

void PrintTo(const ExchangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExchangeTable : public EmulatorWindows, public ::testing::WithParamInterface<ExchangeCase>
{
protected:
    // Runs the action and waits until its exchange has ended; the codes it sent.
    QStringList run(const EmulatorProcess& sign, QTemporaryDir& dir)
    {
        const qsizetype before = sign.frames(Direction::ToSign).size();
        prompter.answers = {true, true, true};
        GetParam().action(dir);
        EXPECT_TRUE(QTest::qWaitFor([] { return idle(); }, 60000));
        QTest::qWait(100);
        EXPECT_TRUE(QTest::qWaitFor([] { return idle(); }, 60000));
        return received(sign).mid(before);
    }
};

TEST_P(ExchangeTable, AFaultedReplyLeavesNothingArmedForTheNextAction)
{
    const ExchangeCase& c = GetParam();
    EmulatorProcess sign(c.scenario);
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).contains(QStringLiteral("T")) && idle(); }, 20000));
    QTest::qWait(200);
    c.prepare();
    ASSERT_TRUE(QTest::qWaitFor([] { return idle(); }, 20000));

    QTemporaryDir dir;
    const QStringList clean = run(sign, dir);
    ASSERT_FALSE(clean.isEmpty());
    const QString cleanResult = c.result(dir);

    const QString delay = QStringLiteral("delay %1").arg(c.delayMs);
    for (const QString& fault : {QStringLiteral("silent"), delay, QStringLiteral("bad-crc")}) {
        SCOPED_TRACE(fault.toStdString());
        ASSERT_TRUE(sign.sendControl(QStringLiteral("fault %1 cmd=%2 once").arg(fault, QLatin1String(c.command))));
        run(sign, dir);
        // A late reply comes and goes; a deferred command would go out meanwhile.
        const qsizetype after = sign.frames(Direction::ToSign).size();
        QTest::qWait(fault == delay ? c.delayMs + 300 : 2300);
        EXPECT_EQ(sign.frames(Direction::ToSign).size(), after) << "unasked: " << received(sign).mid(after).join(' ').toStdString();
        EXPECT_TRUE(idle());

        EXPECT_EQ(run(sign, dir), clean);
        EXPECT_EQ(c.result(dir), cleanResult);
        prompter.shown.clear();
    }

    for (const QString& fault : c.survived) {
        SCOPED_TRACE(fault.toStdString());
        ASSERT_TRUE(sign.sendControl(QStringLiteral("fault %1 cmd=%2 once").arg(fault, QLatin1String(c.command))));
        QStringList expected = clean;
        if (fault == QStringLiteral("refusal"))
            expected.insert(0, clean.value(0));
        const qsizetype timeouts = log().count(QStringLiteral("Communication timeout."));
        EXPECT_EQ(run(sign, dir), expected);
        EXPECT_EQ(c.result(dir), cleanResult);
        const qsizetype after = sign.frames(Direction::ToSign).size();
        QTest::qWait(500);
        EXPECT_EQ(sign.frames(Direction::ToSign).size(), after) << "unasked: " << received(sign).mid(after).join(' ').toStdString();
        EXPECT_TRUE(idle());
        EXPECT_EQ(log().count(QStringLiteral("Communication timeout.")), timeouts) << "the faulted run itself timed out";
        prompter.shown.clear();
    }
}

const ExchangeCase Cases[] = {
    {"connect", QStringLiteral("ident.radar-type = 1\n"), "A", 2300,
     [](QTemporaryDir&) { MainForm->Connector().StartConnection(); },
     [](QTemporaryDir&) {
         return MainForm->Sign().RadarTypeText + MainForm->Sign().DataCollectorCode + MainForm->LabelIdent->text() +
                QString::number(MainForm->Sign().ShortScheduleRows);
     }},
    {"identification", QStringLiteral("ident.radar-type = 1\n"), "N", 2300,
     [](QTemporaryDir&) { MainForm->MenuIdentReadClick(); },
     [](QTemporaryDir&) { return MainForm->Sign().RadarTypeText + MainForm->Sign().FactoryId; }},
    {"generalRead", QStringLiteral("ident.radar-type = 1\n") + Schedules, "K", 2300,
     [](QTemporaryDir&) { CommonForm->ButtonReadClick(); },
     [](QTemporaryDir&) {
         return CommonForm->EditIdentify->text() + gridText(CommonForm->GridWeekday) +
                gridText(CommonForm->GridSaturday) + gridText(CommonForm->GridSunday);
     }},
    {"generalWrite", QStringLiteral("ident.radar-type = 1\n") + Schedules, "D", 2300,
     [](QTemporaryDir&) { CommonForm->ButtonWriteClick(); },
     [](QTemporaryDir&) { return MainForm->StatusText(); },
     [] { CommonForm->ButtonReadClick(); }},
    {"storing", QStringLiteral("ident.radar-type = 1\n"), "T", 1300,
     [](QTemporaryDir&) { StoreForm->ButtonReadClick(); },
     [](QTemporaryDir&) { return StoreForm->EditMagassag->text() + StoreForm->EditUttol->text(); }},
    {"clock", QStringLiteral("ident.radar-type = 1\n"), "[", 2300,
     [](QTemporaryDir&) { TimeForm->ButtonReadClick(); },
     [](QTemporaryDir&) { return TimeForm->EditTimezone->text() + QString::number(TimeForm->TimezoneBlockValid); }},
    {"bluetooth", QStringLiteral("ident.radar-type = 1\n"), "C", 2300,
     [](QTemporaryDir&) {
         BlueForm->EditBlueName->setText(QStringLiteral("SIGN"));
         BlueForm->EditBluePass->setText(QStringLiteral("1234"));
         BlueForm->EditBlueConfirm->setText(QStringLiteral("1234"));
         BlueForm->ButtonWriteClick();
     },
     [](QTemporaryDir&) { return MainForm->StatusText(); }},
    {"modem", QStringLiteral("ident.radar-type = 1\n"), "W", 2300,
     [](QTemporaryDir&) { ModemForm->ButtonReadClick(); },
     [](QTemporaryDir&) { return ModemForm->EditIP->text() + QString::number(ModemForm->CheckBoxModemTS->isEnabled()); }},
    {"memoryRead", QStringLiteral("ident.radar-type = 1\nmemory.0x3F0 = 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"),
     "[", 2300,
     [](QTemporaryDir&) {
         MemoryReadForm->EditKezdoCim->setText(QStringLiteral("3F0"));
         MemoryReadForm->ButtonReadClick();
     },
     [](QTemporaryDir&) {
         QString text;
         for (QLineEdit* e : MemoryReadForm->EditD)
             text += e->text();
         return text;
     }},
    {"memoryWrite", QStringLiteral("ident.radar-type = 1\nmemory.0x3F0 = 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"),
     "(", 2300, [](QTemporaryDir&) { writeMemoryMapBytes(); }, [](QTemporaryDir&) { return memoryMapReadBack(); },
     [] { MemoryWritesMade = 0; }},
    {"memoryDump", QStringLiteral("ident.radar-type = 1\nmemory.0x100 = 41 42 43\n"), "[", 2300,
     [](QTemporaryDir& dir) {
         dynamic_cast<FakePrompter&>(Services::prompter()).fileNames = {dir.filePath(QStringLiteral("sign.dmp"))};
         MemoryReadForm->ButtonMDumpClick();
     },
     [](QTemporaryDir& dir) {
         QFile file(dir.filePath(QStringLiteral("sign.dmp")));
         return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QStringLiteral("none");
     }},
    {"controllerDownload", QStringLiteral("ident.radar-type = 1\nrecord.count = 14\n"), "O", 2300,
     [](QTemporaryDir&) { MainForm->ButtonDownloadClick(); }, [](QTemporaryDir&) { return tableSummary(); }},
    {"radarInformation", QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=1\"\n"), "0x0E", 2300,
     [](QTemporaryDir&) { MainForm->MenuRazovudReadClick(); },
     [](QTemporaryDir&) { return QString::number(MainForm->Statistics().State().RadarMultiPage) + MainForm->StatusText(); }},
    {"radarDownloadSingle",
     QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 1.10\\x0ACAP=0\"\n") + radarRecords(40), "0x11", 2300,
     [](QTemporaryDir&) { MainForm->ButtonDownloadClick(); }, [](QTemporaryDir&) { return tableSummary(); }},
    {"radarDownloadMulti",
     QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=1\"\n") + radarRecords(120), "0x23", 5300,
     [](QTemporaryDir&) { MainForm->ButtonDownloadClick(); }, [](QTemporaryDir&) { return tableSummary(); }},
    {"radarVariables", QStringLiteral("ident.radar-type = 3\nradar.var.LO = 7\nradar.var.MO = 4\n"), "0x18", 2300,
     [](QTemporaryDir&) { MainForm->MenuRazovudRadarSettingsReadClick(); },
     [](QTemporaryDir&) { return MainForm->StatusText() + QLatin1Char('|') + lastBox(); }, [] {},
     {QStringLiteral("double"), QStringLiteral("refusal")}},
    // The radar refuses MO every time: only a walk that keeps step names it in its box.
    {"radarVariablesReset", QStringLiteral("ident.radar-type = 3\nradar.var-refuse.MO = 9999\n"), "0x17", 2300,
     [](QTemporaryDir&) { MainForm->MenuRazovudRadarSettingsClick(); },
     [](QTemporaryDir&) { return MainForm->StatusText() + QLatin1Char('|') + lastBox(); }, [] {},
     {QStringLiteral("double"), QStringLiteral("refusal")}},
};

INSTANTIATE_TEST_SUITE_P(Exchanges, ExchangeTable, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

} // namespace

// ---- the faults one by one, each in the sequence that showed it

namespace {

class ExchangeFaults : public EmulatorWindows
{
protected:
    void connect(EmulatorProcess& sign)
    {
        ASSERT_TRUE(sign.isReady());
        startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).contains(QStringLiteral("T")) && idle(); }, 20000));
    }

    // Runs `action`, waits until its exchange is over; the codes it sent.
    QStringList run(const EmulatorProcess& sign, const std::function<void()>& action, int settleMs = 300)
    {
        const qsizetype before = sign.frames(Direction::ToSign).size();
        action();
        EXPECT_TRUE(QTest::qWaitFor([] { return idle(); }, 60000));
        QTest::qWait(settleMs);
        EXPECT_TRUE(QTest::qWaitFor([] { return idle(); }, 60000));
        return received(sign).mid(before);
    }
};

TEST_F(ExchangeFaults, AnUnansweredRecordSizeQueryOfAWriteDoesNotTurnTheNextReadIntoAWrite)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"));
    connect(sign);
    // The read's own 'F' unanswered: the record size stays unknown, so the write asks it.
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=F once")));
    EXPECT_EQ(run(sign, [] { CommonForm->ButtonReadClick(); }), (QStringList{"A", "F"}));
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=F once")));
    EXPECT_EQ(run(sign, [] { CommonForm->ButtonWriteClick(); }), (QStringList{"R", "F"}));

    // The sign's schedules are on now: the read reads them, and writes nothing.
    for (const QString& line : Schedules.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ASSERT_TRUE(sign.sendControl(QStringLiteral("set ") + line));
    EXPECT_EQ(run(sign, [] { CommonForm->ButtonReadClick(); }), (QStringList{"A", "F", "K", "M", "Q"}));
}

TEST_F(ExchangeFaults, TheConnectionsRecordSizeStepDoesNotOutliveTheConnection)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 1\n"));
    connect(sign);
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=A once")));
    EXPECT_EQ(run(sign, [] { CommonForm->ButtonReadClick(); }), QStringList{"A"});
    // The write asks the record size and goes on with the schedules, not with the connection's steps.
    EXPECT_EQ(run(sign, [] { CommonForm->ButtonWriteClick(); }), (QStringList{"R", "F", "H", "D", "E", "P"}));
    EXPECT_NE(MainForm->StatusText(), MainForm->Texts().StatusTimeout);
}

TEST_F(ExchangeFaults, ADownloadPressedBeforeTheDeferredRadarInformationRunsToItsEndInMultiPageMode)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=1\"\n") +
                         radarRecords(60));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    // 't' has come and the radar information waits its two seconds: the user presses Download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainForm->ParancsTimer.Enabled() && !ReplyTimerRunning(); },
                                20000));
    ASSERT_EQ(MainForm->Statistics().State().RadarMultiPage, 0);
    const QStringList sent = run(sign, [] { MainForm->ButtonDownloadClick(); }, 2300);
    const std::string trace = sent.join(' ').toStdString();
    // The header, the radar's capability once, then its pages five at a time:
    // 60 records fill 6 pages, so two requests and the end page's.
    ASSERT_GE(sent.size(), 3) << trace;
    EXPECT_EQ(sent.mid(0, 2), (QStringList{"L", "<0E>"})) << trace;
    EXPECT_EQ(sent.count(QStringLiteral("<0E>")), 1) << trace;
    EXPECT_EQ(sent.count(QStringLiteral("<11>")), 0) << trace;
    EXPECT_EQ(sent.count(QStringLiteral("#")), sent.size() - 2) << trace;
    EXPECT_LE(sent.count(QStringLiteral("#")), 3) << trace;
    EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    EXPECT_EQ(MainForm->Grid()->Table().Records().size(), 60u);
    EXPECT_EQ(MainForm->StatusText(), MainForm->Texts().StatusFinish);
    EXPECT_FALSE(ProgressForm->isVisible());

    // The next download knows the mode: no second question.
    prompter.answers = {true}; // the rows are not saved: replace them
    const QStringList again = run(sign, [] { MainForm->ButtonDownloadClick(); }, 300);
    EXPECT_EQ(again.value(0), QStringLiteral("L"));
    EXPECT_FALSE(again.contains(QStringLiteral("<0E>"))) << again.join(' ').toStdString();
    EXPECT_EQ(again.count(QStringLiteral("#")), again.size() - 1);
}

TEST_F(ExchangeFaults, ARadarThatLeavesTheDownloadsQuestionUnansweredEndsItWithATimeout)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=1\"\n") +
                         radarRecords(30));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainForm->ParancsTimer.Enabled() && !ReplyTimerRunning(); },
                                20000));
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=0x0E once")));
    const QStringList sent = run(sign, [] { MainForm->ButtonDownloadClick(); }, 300);
    EXPECT_EQ(sent, (QStringList{"L", "<0E>"}));
    EXPECT_TRUE(prompter.texts().contains(MainForm->Texts().PopupTimeout)) << prompter.texts().join('|').toStdString();
    EXPECT_FALSE(ProgressForm->isVisible());

    // The next download asks again and gets its pages in the mode the answer tells.
    prompter.answers = {true};
    const QStringList again = run(sign, [] { MainForm->ButtonDownloadClick(); }, 300);
    EXPECT_EQ(again.mid(0, 2), (QStringList{"L", "<0E>"})) << again.join(' ').toStdString();
    EXPECT_EQ(again.count(QStringLiteral("#")), again.size() - 2) << again.join(' ').toStdString();
    EXPECT_EQ(MainForm->Grid()->Table().Records().size(), 30u);
}

TEST_F(ExchangeFaults, TheDeferredRadarInformationWaitsForAnActionPressedBeforeIt)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=1\"\n"));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return MainForm->ParancsTimer.Enabled() && !ReplyTimerRunning(); },
                                20000));
    // The user reads the general parameters: the radar's question goes out once they are in.
    const QStringList sent = run(sign, [] { CommonForm->ButtonReadClick(); }, 300);
    const std::string trace = sent.join(' ').toStdString();
    EXPECT_EQ(sent.value(0), QStringLiteral("A")) << trace;
    EXPECT_EQ(sent.count(QStringLiteral("<0E>")), 1) << trace;
    EXPECT_EQ(sent.value(sent.size() - 1), QStringLiteral("<0E>")) << trace;
    EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    EXPECT_EQ(MainForm->StatusText(), QStringLiteral("OK (Razovud Multipage)"));
    EXPECT_FALSE(ProgressForm->isVisible());
}

TEST_F(ExchangeFaults, ALateRadarPageNeverAnswersTheRequestAfterItsRetry)
{
    // The late page comes half way between the request's timeout (2 s, 5 s) and the retry's:
    // a busy machine that sends the retry late must not find the late page already in.
    for (const auto& [code, delay, info] : {std::tuple{"0x11", 3000, "CAP=0"}, std::tuple{"0x23", 7500, "CAP=1"}}) {
        SCOPED_TRACE(code);
        EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0A%1\"\n").arg(QLatin1String(info)) +
                             radarRecords(60));
        connect(sign);
        // The first page comes after its timeout: the retry crosses it on the line.
        ASSERT_TRUE(sign.sendControl(QStringLiteral("fault delay %1 cmd=%2 once").arg(delay).arg(QLatin1String(code))));
        run(sign, [] { MainForm->ButtonDownloadClick(); });
        EXPECT_EQ(MainForm->Grid()->Table().Records().size(), 60u);
        EXPECT_EQ(tableSummary().section(QLatin1Char(','), 0, 1), QStringLiteral("60 rows, 60 distinct"));
        EXPECT_TRUE(log().contains(QStringLiteral("A copy of an earlier answer dropped")));
        FreeAllForms();
    }
}

TEST_F(ExchangeFaults, ARadarInformationThatTimedOutLeavesTheNextConnectionsAlone)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 2.05\\x0ACAP=1\"\n"));
    connect(sign);
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=0x0E once")));
    run(sign, [] { MainForm->MenuRazovudReadClick(); });
    MainForm->Statistics().State().RadarMultiPage = 0;
    prompter.shown.clear();

    const QStringList sent = run(sign, [] { MainForm->Connector().StartConnection(); }, 2500);
    EXPECT_TRUE(sent.contains(QStringLiteral("<0E>")));
    EXPECT_EQ(MainForm->Statistics().State().RadarMultiPage, 1);
    EXPECT_EQ(MainForm->StatusText(), QStringLiteral("OK (Razovud Multipage)"));
    EXPECT_FALSE(ProgressForm->isVisible());
    EXPECT_TRUE(prompter.shown.empty()) << prompter.texts().join(' ').toStdString();
}

TEST_F(ExchangeFaults, ARadarDownloadThatTimesOutKeepsItsRowsUnsaved)
{
    EmulatorProcess sign(QStringLiteral("ident.radar-type = 3\nradar.info = \"RZV 1.10\\x0ACAP=0\"\n") +
                         radarRecords(60));
    connect(sign);
    MainForm->Statistics().State().UnsavedData = false;
    MainForm->ButtonDownloadClick();
    // Three pages come, then the radar goes silent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(sign).count(QStringLiteral("<11>")) >= 3; }, 10000));
    ASSERT_TRUE(sign.sendControl(QStringLiteral("fault silent cmd=0x11")));
    ASSERT_TRUE(QTest::qWaitFor([] { return idle(); }, 30000));
    EXPECT_TRUE(prompter.texts().contains(MainForm->Texts().DownloadInterrupted));
    const size_t rows = MainForm->Grid()->Table().Records().size();
    EXPECT_GE(rows, 22u);
    EXPECT_LT(rows, 60u);
    EXPECT_TRUE(MainForm->Statistics().State().UnsavedData);
}

} // namespace
