// The maintenance commands of the main window: erasing the stored statistics,
// the factory default parameters and the Bluetooth module reset.
#include "app/MainForm.h"

#include "app/Services.h"
#include "link/CommandCodes.h"
#include "link/FactoryDefaults.h"
#include "link/ReplyPayload.h"

#include <utility>

namespace {

FactoryDefaults factoryDefaultsOf(const TMainForm& f)
{
    FactoryDefaults d;
    d.LocId = f.DefLocID;
    d.Unit = f.DefUnit;
    d.MinInt = f.DefMinInt;
    d.MaxInt = f.DefMaxInt;
    d.MinSp = f.DefMinSp;
    d.MaxSp = f.DefMaxSp;
    d.Limit = f.DefLimit;
    d.Flash = f.DefFlash;
    d.Mode = f.DefMode;
    d.Tolerance = f.DefTolerance;
    d.Schedule = f.DefSchedule;
    d.AuxFlash = f.DefAuxFlash;
    d.CosDelta = f.DefCosDelta;
    d.Period = f.DefPeriod;
    d.AlsoHatar = f.DefAlsoHatar;
    d.Step = f.DefStep;
    d.Mag = f.DefMag;
    d.Uttol = f.DefUttol;
    d.Tav = f.DefTav;
    return d;
}

} // namespace

void TMainForm::MenuEraseClick()
{
    // Always asked here: a stale unit-change marker must never erase the sign's data unasked.
    if (!Services::prompter().askYesNo(FullEraseConfirm, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    EraseStatisticsConfirmed();
}

void TMainForm::EraseStatisticsConfirmed()
{
    KvdErase();
    if (IsDivoReduCollector())
        ScheduleRadarErase();
}

void TMainForm::KvdErase()
{
    (void)SendRequest(QByteArray(1, static_cast<char>(Cmd::EraseStatistics)), Reply::StatisticsErased);
}

void TMainForm::ReplyStatisticsErased(const ReplyPayload&)
{
    ShowInfoPopup(PopupFinish);
    WriteLog(QStringLiteral("Data erased.\r\n"));
}

void TMainForm::MenuAlapClick()
{
    if (!Services::prompter().askYesNo(ResetFactoryConfirm, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    BeginUserExchange();
    if (SendRequest(FactoryGeneralParamsPayload(factoryDefaultsOf(*this)), Reply::GeneralParamsWritten))
        Exchange.FactoryResetPending = true;
}

void TMainForm::ReplyGeneralParamsWritten(const ReplyPayload&)
{
    const bool alone = std::exchange(Exchange.GeneralParamsAloneWrite, false);
    if (!Exchange.FactoryResetPending) {
        if (alone && Exchange.OnChainEnd) {
            EndGeneralParamsAloneWrite();
            return;
        }
        SendWeekdayScheduleWrite();
        return;
    }
    Exchange.FactoryResetPending = false;
    (void)SendRequest(FactoryStoringParamsPayload(factoryDefaultsOf(*this)), Reply::StoringParamsWritten);
}

void TMainForm::ReplyStoringParamsWritten(const ReplyPayload&)
{
    ShowInfoPopup(PopupFinish);
}

void TMainForm::MenuBlueResetClick()
{
    // Nothing is awaited, so the timeout stays as it is; success means written.
    QByteArray frame;
    const bool sent = BuildCommandFrame(QByteArray(1, static_cast<char>(Cmd::ResetBluetooth)), frame) &&
                      WritePort(frame) == frame.size();
    Services::prompter().message(sent ? BlueReset : BlueResetFailed);
}
