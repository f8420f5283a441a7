#pragma once

class ControllerLink;
class ParameterExchanges;
class RadarUnitLink;
class ReplyPayload;
class ReportSink;
class StatisticsDownload;

// The maintenance commands: erasing the statistics and the write acknowledges of the factory defaults
// and of a parameter write; owned by the main window, reached through TMainForm::Maintenance().
class MaintenanceCommands
{
public:
    MaintenanceCommands(ReportSink& report, ControllerLink& link);
    MaintenanceCommands(const MaintenanceCommands&) = delete;
    MaintenanceCommands& operator=(const MaintenanceCommands&) = delete;

    // The parts made after it: the erase's radar half, the collector asked, the parameter write's next step.
    void ConnectParts(ParameterExchanges& parameters, RadarUnitLink& radarUnit, StatisticsDownload& statistics);

    // 'U', awaiting 'u'.
    void KvdErase();
    // Erases without asking: for the end of a parameter write whose erase the
    // user has just confirmed. Everything else goes through MenuEraseClick.
    void EraseStatisticsConfirmed();
    // The factory general parameters ('R'), then at their 'r' the storing ones ('S'); the user has confirmed.
    void WriteFactoryDefaults();
    void ReplyGeneralParamsWritten(const ReplyPayload& reply);  // 'r'
    void ReplyStoringParamsWritten(const ReplyPayload& reply);  // 's'
    void ReplyStatisticsErased(const ReplyPayload& reply);      // 'u'

private:
    ReportSink& report_;
    ControllerLink& link_;

    // Made after it: set by ConnectParts.
    ParameterExchanges* parameters_ = nullptr;
    RadarUnitLink* radarUnit_ = nullptr;
    StatisticsDownload* statistics_ = nullptr;
};
