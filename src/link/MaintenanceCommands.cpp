// The maintenance commands of the main window: erasing the stored statistics,
// the factory default parameters and the Bluetooth module reset.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/ParameterExchanges.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/FactoryDefaults.h"
#include "link/MaintenanceCommands.h"
#include "link/ReplyPayload.h"
#include "link/SignState.h"
#include "service/RadarUnitLink.h"

#include <utility>

namespace {

FactoryDefaults factoryDefaultsOf(const TMainForm& f)
{
    FactoryDefaults d;
    d.LocId = f.Texts().DefLocID;
    d.Unit = f.Texts().DefUnit;
    d.MinInt = f.Texts().DefMinInt;
    d.MaxInt = f.Texts().DefMaxInt;
    d.MinSp = f.Texts().DefMinSp;
    d.MaxSp = f.Texts().DefMaxSp;
    d.Limit = f.Texts().DefLimit;
    d.Flash = f.Texts().DefFlash;
    d.Mode = f.Texts().DefMode;
    d.Tolerance = f.Texts().DefTolerance;
    d.Schedule = f.Texts().DefSchedule;
    d.AuxFlash = f.Texts().DefAuxFlash;
    d.CosDelta = f.Texts().DefCosDelta;
    d.Period = f.Texts().DefPeriod;
    d.AlsoHatar = f.Texts().DefAlsoHatar;
    d.Step = f.Texts().DefStep;
    d.Mag = f.Texts().DefMag;
    d.Uttol = f.Texts().DefUttol;
    d.Tav = f.Texts().DefTav;
    return d;
}

} // namespace

void TMainForm::MenuEraseClick()
{
    // Always asked here: a stale unit-change marker must never erase the sign's data unasked.
    if (!Services::prompter().askYesNo(Texts().FullEraseConfirm, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    Maintenance().EraseStatisticsConfirmed();
}

void MaintenanceCommands::EraseStatisticsConfirmed()
{
    KvdErase();
    if (form_.Statistics().IsDivoReduCollector())
        form_.RadarUnit().ScheduleRadarErase();
}

void MaintenanceCommands::KvdErase()
{
    (void)form_.Link().SendRequest(QByteArray(1, static_cast<char>(Cmd::EraseStatistics)), Reply::StatisticsErased);
}

void MaintenanceCommands::ReplyStatisticsErased(const ReplyPayload&)
{
    form_.ShowInfoPopup(form_.Texts().PopupFinish);
    form_.WriteLog(QStringLiteral("Data erased.\r\n"));
}

void TMainForm::MenuAlapClick()
{
    if (!Services::prompter().askYesNo(Texts().ResetFactoryConfirm, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    Link().BeginUserExchange();
    if (Link().SendRequest(FactoryGeneralParamsPayload(factoryDefaultsOf(*this)), Reply::GeneralParamsWritten))
        Link().Exchange().FactoryResetPending = true;
}

void MaintenanceCommands::ReplyGeneralParamsWritten(const ReplyPayload&)
{
    const bool alone = std::exchange(form_.Link().Exchange().GeneralParamsAloneWrite, false);
    if (!form_.Link().Exchange().FactoryResetPending) {
        if (alone && form_.Link().Exchange().OnChainEnd) {
            form_.Link().EndHandedOverChain();
            return;
        }
        form_.Parameters().SendWeekdayScheduleWrite();
        return;
    }
    form_.Link().Exchange().FactoryResetPending = false;
    (void)form_.Link().SendRequest(FactoryStoringParamsPayload(factoryDefaultsOf(form_)), Reply::StoringParamsWritten);
}

void MaintenanceCommands::ReplyStoringParamsWritten(const ReplyPayload&)
{
    form_.ShowInfoPopup(form_.Texts().PopupFinish);
}

void TMainForm::MenuBlueResetClick()
{
    // Nothing is awaited, so the timeout stays as it is; success means written.
    QByteArray frame;
    const bool sent = Link().BuildCommandFrame(QByteArray(1, static_cast<char>(Cmd::ResetBluetooth)), frame) &&
                      Link().WritePort(frame) == frame.size();
    Services::prompter().message(sent ? Texts().BlueReset : Texts().BlueResetFailed);
}
