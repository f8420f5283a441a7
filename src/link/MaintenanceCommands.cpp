// The maintenance commands: erasing the stored statistics and writing the factory
// default parameters; their menu items are the window's (MainFormMaintenance.cpp).
#include "link/MaintenanceCommands.h"

#include "app/MainFormTexts.h"
#include "app/ReportSink.h"
#include "config/ParameterExchanges.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"
#include "link/FactoryDefaults.h"
#include "link/LineOperation.h"
#include "link/ReplyPayload.h"
#include "service/RadarUnitLink.h"

#include <utility>

namespace {

// Both payload builders take this same set, so the 'R' and 'S' writes of a factory reset use one
// set of default texts.
FactoryDefaults factoryDefaultsOf(const MainFormTexts& texts)
{
    FactoryDefaults d;
    d.LocId = texts.DefLocID;
    d.Unit = texts.DefUnit;
    d.MinInt = texts.DefMinInt;
    d.MaxInt = texts.DefMaxInt;
    d.MinSp = texts.DefMinSp;
    d.MaxSp = texts.DefMaxSp;
    d.Limit = texts.DefLimit;
    d.Flash = texts.DefFlash;
    d.Mode = texts.DefMode;
    d.Tolerance = texts.DefTolerance;
    d.Schedule = texts.DefSchedule;
    d.AuxFlash = texts.DefAuxFlash;
    d.CosDelta = texts.DefCosDelta;
    d.Period = texts.DefPeriod;
    d.AlsoHatar = texts.DefAlsoHatar;
    d.Step = texts.DefStep;
    d.Mag = texts.DefMag;
    d.Uttol = texts.DefUttol;
    d.Tav = texts.DefTav;
    return d;
}

} // namespace

// Only the link and report are bound here. ConnectParts must run before an erase or a
// general-params reply, because both dereference the pointers it sets.
MaintenanceCommands::MaintenanceCommands(ReportSink& report, ControllerLink& link) : report_(report), link_(link) {}

void MaintenanceCommands::ConnectParts(ParameterExchanges& parameters, RadarUnitLink& radarUnit,
                                       StatisticsDownload& statistics)
{
    parameters_ = &parameters;
    radarUnit_ = &radarUnit;
    statistics_ = &statistics;
}

void MaintenanceCommands::EraseStatisticsConfirmed()
{
    // Confirmed while an operation holds the line (the connection's radar information):
    // refused at the door it would be lost, so it waits its turn.
    if (link_.LineHolder() == LineOperation::None)
        KvdErase();
    else
        radarUnit_->DeferStatisticsErase();
    // The radar erase is scheduled alongside for the DivoRedu collector, whether the sign's erase
    // went out at once or was deferred.
    if (statistics_->IsDivoReduCollector())
        radarUnit_->ScheduleRadarErase();
}

void MaintenanceCommands::KvdErase()
{
    (void)link_.SendRequest(QByteArray(1, static_cast<char>(Cmd::EraseStatistics)), Reply::StatisticsErased);
}

void MaintenanceCommands::ReplyStatisticsErased(const ReplyPayload&)
{
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
    report_.WriteLog(QStringLiteral("Data erased.\r\n"));
}

void MaintenanceCommands::WriteFactoryDefaults()
{
    if (!link_.BeginUserExchange())
        return;
    // FactoryResetPending is set only once the 'R' request has gone out, so the 'r' reply knows
    // that the storing parameters follow.
    if (link_.SendRequest(FactoryGeneralParamsPayload(factoryDefaultsOf(report_.Texts())), Reply::GeneralParamsWritten))
        link_.Exchange().FactoryResetPending = true;
}

// The 'r' reply serves both the factory reset and ordinary parameter writes.
// GeneralParamsAloneWrite is cleared at every 'r'. Without a pending reset, a lone write with a
// chain-end handler ends the handed-over chain; otherwise the weekday schedule write comes next.
// With a reset pending, the flag is cleared before 'S' is sent.
void MaintenanceCommands::ReplyGeneralParamsWritten(const ReplyPayload&)
{
    const bool alone = std::exchange(link_.Exchange().GeneralParamsAloneWrite, false);
    if (!link_.Exchange().FactoryResetPending) {
        if (alone && link_.Exchange().OnChainEnd) {
            link_.EndHandedOverChain();
            return;
        }
        parameters_->SendWeekdayScheduleWrite();
        return;
    }
    link_.Exchange().FactoryResetPending = false;
    (void)link_.SendRequest(FactoryStoringParamsPayload(factoryDefaultsOf(report_.Texts())),
                            Reply::StoringParamsWritten);
}

// The last acknowledge of the factory reset; only a popup follows.
void MaintenanceCommands::ReplyStoringParamsWritten(const ReplyPayload&)
{
    report_.ShowInfoPopup(report_.Texts().PopupFinish);
}
