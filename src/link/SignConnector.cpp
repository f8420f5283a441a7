// Finding the sign and reading what it is: the system's ports and the search steps,
// the probe's answer, the link's reset, then the connect sequence
// 'N', 'A', ('F'), 'T', (the clock), (the radar information), ending with "Ready".
// The replies are decoded into their dialogs by the dialogs' own code, and the
// identification by IdentificationDecoder; this file steers the chain from reply to
// reply and takes what the decoding found into the sign's state, the label, log and menus.
#include "link/SignConnector.h"

#include "app/DeferredPrompts.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/ReportSink.h"
#include "app/VclTimer.h"
#include "config/ParameterExchanges.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "data/StatisticsDownload.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/Identification.h"
#include "link/IdentificationDecoder.h"
#include "link/PortList.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignMemory.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarUnitLink.h"
#include "shell/SerialForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSerialPortInfo>

#include <algorithm>
#include <utility>

namespace {

// Payload byte of 'a' that puts the weekly schedules in force.
constexpr int ScheduleSwitchOffset = 40;
// A weekday schedule reply of at most this many bytes (line feed included) has 8-byte rows.
constexpr uint32_t ShortScheduleReplyLength = 50;
// While the progress window shows the storing read of the connection.
constexpr int StoringStepTimeoutMs = 4000;

QByteArray command(uint8_t code)
{
    return QByteArray(1, static_cast<char>(code));
}

IdentificationTexts textsOf(const MainFormTexts& f)
{
    IdentificationTexts t;
    t.Radar = {f.Radar0, f.Radar1, f.Radar2, f.Radar3, f.Radar4, f.Radar5};
    t.RadarP = f.RadarP;
    t.Idoszam = {f.Idoszam0, f.Idoszam1, f.Idoszam2, f.Idoszam3, f.Idoszam4, f.Idoszam5};
    t.IdoszamI = f.IdoszamI;
    t.IdoszamP = f.IdoszamP;
    t.Radarbemseb = {f.Radarbemseb0, f.Radarbemseb1, f.Radarbemseb2};
    t.RadarbemsebP = f.RadarbemsebP;
    t.ConfigDigit0 = f.ConfigDigit0;
    t.ConfigDigit1 = f.ConfigDigit1;
    t.ConfigDigit2 = f.ConfigDigit2;
    t.ConfigDigit5 = f.ConfigDigit5;
    t.ConfigDigitP = f.ConfigDigitP;
    t.ConfigFWType0 = f.ConfigFWType0;
    t.ConfigFWTypeR = f.ConfigFWTypeR;
    t.ConfigFWTypeT = f.ConfigFWTypeT;
    t.ConfigFWTypeP = f.ConfigFWTypeP;
    t.ConfigAdatgyujt0 = f.ConfigAdatgyujt0;
    t.ConfigAdatgyujtS = f.ConfigAdatgyujtS;
    t.ConfigAdatgyujtH = f.ConfigAdatgyujtH;
    t.AgyKVD = f.AgyKVD;
    t.AgyDivoRedu = f.AgyDivoRedu;
    t.FactID = f.FactID;
    t.SWverzio = f.SWverzio;
    t.ConfigAdatgyujtL = f.ConfigAdatgyujtL;
    t.RadarL = f.RadarL;
    t.RadarbemsebL = f.RadarbemsebL;
    t.IdoszamL = f.IdoszamL;
    t.ConfigDigitL = f.ConfigDigitL;
    t.ConfigFWTypeL = f.ConfigFWTypeL;
    return t;
}

} // namespace

SignConnector::SignConnector(ReportSink& report, ControllerLink& link, ConnectionState& connection, SignState& sign,
                             FirmwareUploadState& firmware, SaveSetting saveSetting)
    : report_(report),
      link_(link),
      connection_(connection),
      sign_(sign),
      firmware_(firmware),
      saveSetting_(std::move(saveSetting))
{
}

void SignConnector::ConnectParts(const Widgets& widgets, ParameterExchanges& parameters, RadarUnitLink& radarUnit,
                                 StatisticsDownload& statistics)
{
    portSearchItem_ = &widgets.portSearch;
    autoTimeItem_ = &widgets.autoTime;
    memoryMapItem_ = &widgets.memoryMap;
    radarMenu_ = &widgets.radarMenu;
    identLabel_ = &widgets.identLabel;
    collectorLabel_ = &widgets.collectorLabel;
    parameters_ = &parameters;
    radarUnit_ = &radarUnit;
    statistics_ = &statistics;
}

// ---- port search

void SignConnector::ListSerialPorts(QStringList& list)
{
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system.append(info.portName());
    list = PortSearchList(system, qEnvironmentVariable(ExtraPortsVariable));
}

void SignConnector::StartConnection()
{
    connection_.PortSearchIndex = 0;
    connection_.PortSearchActive = true;
    connection_.PortSearchCancelled = false;
    // The stored port's probe keeps the tag in force: its silence is the general timeout.
    int awaited = link_.AwaitedReply();
    if (connection_.AutoScan) {
        // The first expiry starts the search; no port is open until then.
        portSearchItem_->setChecked(true);
        awaited = Reply::ProbeAnswer;
    } else {
        OpenPort();
        if (!connection_.PortHandle) {
            // Until the program ends; the menu mark, saved at the end, stays as it was.
            awaited = Reply::ProbeAnswer;
            connection_.AutoScan = true;
        }
    }
    SendProbe(connection_.AutoSearchTimeout, awaited);
    identLabel_->setText(QStringLiteral("..."));
}

void SignConnector::OpenPort()
{
    // Only the port it was left on can hold that controller.
    if (!firmware_.ControllerInBootloader.on(connection_.PortName))
        firmware_.ControllerInBootloader.clear();
    connection_.PortHandle = OpenSerialPort(PortDeviceText(connection_.PortName));
}

bool SignConnector::SearchNextPort()
{
    OperationProgress& progress = report_.Progress();
    progress.SetLayout(ProgressLayout::Search);
    progress.Show();
    connection_.PortSearchActive = true;
    // The index is one byte: past 255 entries it would start again and never end.
    const int count = std::min(SerialForm->SerialComboBox->count(), 255);
    for (;;) {
        if (connection_.PortSearchIndex >= count) {
            connection_.PortSearchActive = false;
            link_.GiveBackLine(LineOperation::Connection);
            progress.Close();
            report_.SetStatusText(report_.Texts().StatusTimeout);
            report_.Prompts().message(report_.Texts().SignNotFoundMsg);
            connection_.PortSearchIndex = 0;
            return false;
        }
        const QString bare = BarePortName(SerialForm->SerialComboBox->itemText(connection_.PortSearchIndex));
        connection_.PortName = SearchPortText(bare);
        CloseSerialPort(connection_.PortHandle);
        OpenPort();
        ++connection_.PortSearchIndex;
        if (!connection_.PortHandle)
            continue;
        progress.SetLabel(progress.Text(ProgressText::SearchDevice) + QStringLiteral(": ") + bare);
        SendProbe(connection_.ProbeTimeoutMs, Reply::ProbeAnswer);
        return true;
    }
}

void SignConnector::SendProbe(int intervalMs, int awaited)
{
    Exchange probe = Exchange::Raw(LineOperation::Connection, ProbeFrame(), awaited, intervalMs);
    probe.TakingLine();
    // Bytes of the port before (or of another device) answer nothing; a probe the door
    // refuses (another operation holds the line) leaves them to that operation.
    const LineOperation holder = link_.LineHolder();
    if (holder == LineOperation::None || holder == LineOperation::Connection)
        link_.DiscardReceived();
    if (link_.Begin(probe))
        report_.SetStatusText(report_.Texts().Opening);
}

void SignConnector::ReplyProbeAnswer(const ReplyPayload&)
{
    connection_.PortSearchActive = false;
    saveSetting_(QStringLiteral("Serial"), QStringLiteral("Port"), connection_.PortName);
    report_.Progress().Close();
    report_.WriteLog(QStringLiteral("Sign found on port: ") + connection_.PortName + QStringLiteral("\r\n"));
    link_.Exchange().IdentReadByUser = false;
    // The next step of the connection that probed.
    RequestIdentification(link_.ExchangeOperation());
}

void SignConnector::ProbeNoAnswer()
{
    link_.EndExchange();
    link_.Interrupted();
    CloseSerialPort(connection_.PortHandle);
    if (!connection_.AutoScan) {
        connection_.PortSearchActive = false;
        report_.Progress().Close();
        report_.WriteLog(QStringLiteral("Manual port selection timeout ('y')\r\n"));
    } else if (!connection_.PortSearchCancelled) {
        SearchNextPort();
        return;
    }
    connection_.PortSearchActive = false;
    connection_.PortSearchCancelled = false;
    report_.SetStatusText(report_.Texts().StatusTimeout);
    connection_.PortSearchIndex = 0;
    report_.WriteLog(QStringLiteral("Sign search aborted ('y')\r\n"));
    report_.Prompts().message(report_.Texts().SignNotFoundMsg);
}

void SignConnector::CancelSearch()
{
    if (connection_.PortSearchActive)
        connection_.PortSearchCancelled = true;
}

// ---- link state

void SignConnector::ResetLinkState()
{
    connection_.TickRxCount = 0;
    connection_.RxScanner.clear();
    connection_.BootloaderWaiting = false;
    firmware_.RadarFirmwareMode = false;
    connection_.ClockFormOpen = false;
    connection_.PortSearchCancelled = false;
    // The connection identifies the sign itself: a restart wait owes no identification after it.
    firmware_.RestartCountdown = 0;
    firmware_.RestartIdentificationDue = false;
    // Nothing an exchange of the line before armed carries over, nor its deferred commands.
    link_.EndExchange();
    radarUnit_->DropDeferredCommands();
    sign_.ShortScheduleRows = true;
    sign_.ScheduleRowSizeKnown = false;
    sign_.LastGeneralParams.clear();
    radarUnit_->State().RadarPageRetries = 0;
    radarUnit_->State().RadarCapabilityPending = false;
    statistics_->State().RecordWarnings = 0;
    ClearSignVersionAndTexts();
}

void SignConnector::ClearSignVersionAndTexts()
{
    sign_.SignVersionMajor = 0;
    sign_.SignVersionMinor = 0;
    sign_.SignVersionNumber = 0;
    sign_.ParameterisedMask = 0;
    sign_.RadarTypeText = report_.Texts().Radar0;
    sign_.DstText = report_.Texts().Idoszam0;
    sign_.RadarInputText = report_.Texts().Radarbemseb0;
    sign_.DigitConfigText = report_.Texts().ConfigDigit0;
    sign_.FwTypeText = report_.Texts().ConfigFWType0;
}

// ---- connect sequence

void SignConnector::RequestSettings()
{
    // A step of the chain of the identification before it (the connection's, or a restart's).
    (void)link_.SendRequest(link_.ExchangeOperation(), command(Cmd::ReadGeneralParams), Reply::GeneralParams);
}

void SignConnector::ReadStoringParameters(int waitMs)
{
    link_.Exchange().StoreReadByUser = false;
    TStoreForm::RequestStoringParameters(link_.ExchangeOperation(), waitMs);
}

void SignConnector::ReadStoringStep()
{
    ReadStoringParameters(StoringStepTimeoutMs);
    report_.Progress().ShowTemporaryCaption(report_.Texts().CaptionKvdParameterInfo);
    report_.Progress().Show();
}

void SignConnector::ReplyGeneralParams(const ReplyPayload& reply)
{
    PendingExchange& exchange = link_.Exchange();
    parameters_->GeneralParamsIntoDialog(reply);
    sign_.GeneralParamsReceived = true;
    sign_.LastGeneralParams = reply.mid(1, 41);
    // Only the connection's own 'F' is taken for the record size alone.
    exchange.ConnectSequence = false;
    if (reply[ScheduleSwitchOffset] != 0 && !exchange.FwServiceRead) {
        exchange.ConnectSequence = !exchange.ParamFormRead;
        parameters_->TickScheduleBox();
        if (!link_.SendRequest(link_.ExchangeOperation(), command(Cmd::ReadWeekdaySchedule), Reply::WeekdaySchedule))
            return;
    } else if (exchange.ParamFormRead && !sign_.ScheduleRowSizeKnown) {
        // The schedule is off, yet switch points added before a write need the sign's record size.
        if (!link_.SendRequest(command(Cmd::ReadWeekdaySchedule), Reply::WeekdaySchedule))
            return;
        exchange.RowSizeRead = true;
    } else if (exchange.ParamFormRead) {
        // The dispatcher ended the wait with its answer.
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
    }
    parameters_->RefreshModeTableHeader();
    if (!exchange.ParamFormRead)
        statistics_->ShowHeaderOfSign();
    if (!exchange.ParamFormRead &&
        VersionGates::isObsoleteProgram(sign_.SignVersionMajor, report_.Texts().ObsoleteVersion))
        report_.Prompts().message(report_.Texts().ObsoleteTavenorMsg);
    if (exchange.ParamFormRead || exchange.FwServiceRead) {
        exchange.ParamFormRead = false;
        exchange.FwServiceRead = false;
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
        return;
    }
    // Without 'F' nothing is awaited now; after it the chain goes on at 'f'.
    if (!link_.WaitRunning())
        ReadStoringStep();
}

void SignConnector::ReplyWeekdaySchedule(const ReplyPayload& reply)
{
    sign_.ShortScheduleRows = connection_.RxLength <= ShortScheduleReplyLength;
    sign_.ScheduleRowSizeKnown = true;
    if (link_.Exchange().ConnectSequence) {
        // The connection only wanted the row size; the rows are not decoded.
        link_.Exchange().ConnectSequence = false;
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
        ReadStoringStep();
        return;
    }
    if (std::exchange(link_.Exchange().RowSizeRead, false)) {
        // The dialog's read asked for the record size alone: its rows stay as they are.
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
        return;
    }
    parameters_->WeekdayScheduleIntoGrid(reply);
}

void SignConnector::ReplyStoringParams(const ReplyPayload& reply)
{
    parameters_->StoringParamsIntoDialog(reply);
    if (!link_.Exchange().StoreReadByUser)
        report_.Progress().Close();
    if (link_.Exchange().StoreReadByUser) {
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
    } else if (autoTimeItem_->isChecked()) {
        TimeForm->SendPcTime();
    } else {
        // The connection ends here; the radar information is a deferred command of its own.
        link_.GiveBackLine(LineOperation::Connection);
        if (IsRazovudRadar())
            radarUnit_->ScheduleRadarInfo();
        else
            report_.ShowInfoPopup(report_.Texts().PopupFinish);
    }
    link_.Exchange().StoreReadByUser = false;
}

// Steps 7 and 8: the clock that the connection set ('}' with seconds, 'j' without).
void SignConnector::ClockSetByConnection(uint8_t reply)
{
    link_.GiveBackLine(LineOperation::Connection);
    if (reply == Reply::ClockWithSecondsSet) {
        if (IsRazovudRadar())
            radarUnit_->ScheduleRadarInfo();
        report_.WriteLog(QStringLiteral("Time set.\r\n"));
        report_.ShowInfoPopup(report_.Texts().PopupFinish);
        return;
    }
    report_.WriteLog(QStringLiteral("Time set.\r\n"));
    if (IsRazovudRadar())
        radarUnit_->ScheduleRadarInfo();
}

// ---- identification

SignIdentity SignConnector::Identity() const
{
    SignIdentity s = sign_;
    s.CollectorLabel = collectorLabel_->text();
    s.Errors.clear();
    return s;
}

void SignConnector::ShowIdentity(const SignIdentity& identity)
{
    static_cast<SignIdentity&>(sign_) = identity;
    sign_.Errors.clear();
    collectorLabel_->setText(identity.CollectorLabel);
    for (const QString& error : identity.Errors)
        report_.WriteLog(error);
}

bool SignConnector::RequestIdentification(LineOperation operation)
{
    return link_.SendRequest(operation, command(Cmd::ReadSystemInfo), Reply::SystemInfo);
}

void SignConnector::ReplySystemInfo(const ReplyPayload& reply)
{
    if (link_.Exchange().RestartIdentification)
        firmware_.RestartIdentificationDue = false;
    // The controller's firmware answered: it is not waiting in its bootloader.
    firmware_.ControllerInBootloader.clear();
    DecodeSystemInfo(reply);
    if (link_.Exchange().OnChainEnd)
        link_.EndHandedOverChain();
    else
        ContinueAfterSystemInfo();
}

void SignConnector::DecodeSystemInfo(const ReplyPayload& reply)
{
    const SignIdentity sign = IdentificationDecoder::systemInfo(reply.bytes(), textsOf(report_.Texts()));
    ShowIdentity(sign);
    if (!sign.extendedFirmware())
        memoryMapItem_->setVisible(false);
}

void SignConnector::ContinueAfterSystemInfo()
{
    if (sign_.ParameterisedMask != 0) {
        RequestConfigBlock();
        return;
    }
    const QString text = IdentificationText(false);
    report_.WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    report_.WriteLog(QStringLiteral("\r\n"));
    radarMenu_->menuAction()->setEnabled(IdentificationDecoder::offersRadarMenu(Identity(), textsOf(report_.Texts())));
    if (link_.Exchange().IdentReadByUser) {
        link_.Exchange().IdentReadByUser = false;
        if (VersionGates::isObsoleteProgram(sign_.SignVersionMajor, report_.Texts().ObsoleteVersion))
            report_.Prompts().message(report_.Texts().ObsoleteTavenorMsg);
        report_.Prompts().message(text);
        return;
    }
    link_.Exchange().ParamFormRead = false;
    RequestSettings();
}

void SignConnector::RequestConfigBlock()
{
    link_.readMemory(
        ConfigBlockAddress, [this](const uint8_t* block, int length) { ShowIdentification(block, length); },
        link_.ExchangeOperation());
}

void SignConnector::DecodeConfigBlock(const uint8_t* bytes)
{
    const QByteArrayView letters(bytes, FwConfigOffset::Length);
    ShowIdentity(IdentificationDecoder::configBlock(Identity(), letters, textsOf(report_.Texts())));
}

QString SignConnector::IdentificationText(bool parameterisedMarks) const
{
    return IdentificationDecoder::text(Identity(), textsOf(report_.Texts()), parameterisedMarks);
}

void SignConnector::ShowIdentification(const uint8_t* block, int length)
{
    // The letters follow the block's address.
    const QByteArrayView letters = length > 2 ? QByteArrayView(block + 2, length - 2) : QByteArrayView();
    ShowIdentity(IdentificationDecoder::configBlock(Identity(), letters, textsOf(report_.Texts())));

    const QString text = IdentificationText(true);
    report_.WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    report_.WriteLog(QStringLiteral("\r\n"));
    radarMenu_->menuAction()->setVisible(IdentificationDecoder::offersRadarMenu(Identity(), textsOf(report_.Texts())));
    if (link_.Exchange().IdentReadByUser) {
        link_.Exchange().IdentReadByUser = false;
        report_.Prompts().message(text);
        return;
    }
    link_.Exchange().ParamFormRead = false;
    RequestSettings();
}

// ---- version gates

bool SignConnector::IsExtendedFirmware() const
{
    return VersionGates::isExtendedFirmware(sign_.SignVersionMajor, sign_.SignVersionMinor, sign_.SignVersionNumber);
}

bool SignConnector::IsRazovudRadar() const
{
    return IdentificationDecoder::isRazovudRadar(Identity(), textsOf(report_.Texts()));
}
