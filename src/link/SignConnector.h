#pragma once

#include "link/CommandCodes.h"
#include "link/LineOperation.h"

#include <QtContainerFwd>

#include <cstdint>
#include <functional>

class ControllerLink;
class ParameterExchanges;
class QAction;
class QLabel;
class QMenu;
class QString;
class RadarUnitLink;
class ReplyPayload;
class ReportSink;
class StatisticsDownload;
struct ConnectionState;
struct FirmwareUploadState;
struct SignIdentity;
struct SignState;

// Finding the sign: the port search and probe, the link's reset, the connect sequence, identification
// and the version gates; owned by the main window, reached through TMainForm::Connector().
class SignConnector
{
public:
    // Writes one key of the settings file (the port that answered is kept for the next start).
    using SaveSetting = std::function<void(const QString& section, const QString& key, const QString& value)>;

    // The window's widgets the connection shows its progress and the sign in.
    struct Widgets
    {
        QAction& portSearch;     // the automatic search's menu mark
        QAction& autoTime;       // whether the connection sets the sign's clock
        QAction& memoryMap;      // offered to extended firmware only
        QMenu& radarMenu;        // offered for the identified radar
        QLabel& identLabel;      // "..." while the sign is sought
        QLabel& collectorLabel;  // who keeps the data, as identification decoded it
    };

    SignConnector(ReportSink& report, ControllerLink& link, ConnectionState& connection, SignState& sign,
                  FirmwareUploadState& firmware, SaveSetting saveSetting);
    SignConnector(const SignConnector&) = delete;
    SignConnector& operator=(const SignConnector&) = delete;

    // What is made after it: the window's widgets, and the parts the connect sequence hands its replies to.
    void ConnectParts(const Widgets& widgets, ParameterExchanges& parameters, RadarUnitLink& radarUnit,
                      StatisticsDownload& statistics);

    // ---- port search (the list is SerialForm's combo box, filled once at start)
    // The system's ports sorted, then those of SIGNDESK_EXTRA_PORTS (';' between names).
    void ListSerialPorts(QStringList& list);
    // Opens the port of PortName; a controller left in its bootloader on another port is forgotten.
    void OpenPort();
    // Opens the next port of the list that opens and probes it; false at the end of the list.
    bool SearchNextPort();
    // The probe 'Y' on the open port, the search's first request (it takes the line), waiting
    // intervalMs for `awaited`: 'y' in the search; the stored port's and the port dialog's keep the tag in force.
    void SendProbe(int intervalMs, int awaited = Reply::ProbeAnswer);
    void ReplyProbeAnswer(const ReplyPayload& reply);  // 'y'
    // No 'y' in time: the next port, or the search ends.
    void ProbeNoAnswer();
    // The user's Abort: a running search ends at its next unanswered probe.
    void CancelSearch();

    // ---- link state
    void ResetLinkState();
    // Version, parameterised mask and the decoded identification texts back to "no sign".
    void ClearSignVersionAndTexts();
    // Opens the stored port or starts the automatic search, and sends the first probe.
    void StartConnection();

    // ---- connect sequence: 'y' -> N, A, (F), T, (clock), (radar information)
    // 'N': the connection's first step after the probe, or a short exchange.
    // False when the door refused it (nothing went out).
    bool RequestIdentification(LineOperation operation = LineOperation::None);
    void RequestSettings();
    // waitMs: its own wait (0: the store window's).
    void ReadStoringParameters(int waitMs = 0);
    void ReplyGeneralParams(const ReplyPayload& reply);    // 'a'
    void ReplyWeekdaySchedule(const ReplyPayload& reply);  // 'f'
    void ReplyStoringParams(const ReplyPayload& reply);    // 't'
    void ClockSetByConnection(uint8_t reply);              // '}' or 'j' of the connection's clock write

    // ---- identification
    void ReplySystemInfo(const ReplyPayload& reply);  // 'n'
    // The parts of 'n' that a routed chain end replaces.
    void DecodeSystemInfo(const ReplyPayload& reply);
    void ContinueAfterSystemInfo();
    // Reads the firmware configuration block; ShowIdentification goes on with it.
    void RequestConfigBlock();
    void ShowIdentification(const uint8_t* block, int length);
    // The six letters of the configuration block, for the fields whose flag is set.
    void DecodeConfigBlock(const uint8_t* bytes);
    // One line per field, each ending in "\n"; with marks, " (P)" behind parameterised values.
    QString IdentificationText(bool parameterisedMarks) const;

    // ---- version gates
    bool IsExtendedFirmware() const;
    // The identified radar is a Razovud unit (radar type 2 or 3).
    bool IsRazovudRadar() const;

private:
    // The storing read of the connection, under its own caption in the progress window.
    void ReadStoringStep();
    // What the window holds of the sign now.
    SignIdentity Identity() const;
    // Takes what the decoding found and logs what it could not take.
    void ShowIdentity(const SignIdentity& identity);

    ReportSink& report_;
    ControllerLink& link_;
    ConnectionState& connection_;
    SignState& sign_;
    FirmwareUploadState& firmware_;
    SaveSetting saveSetting_;

    // Made after it: set by ConnectParts.
    QAction* portSearchItem_ = nullptr;
    QAction* autoTimeItem_ = nullptr;
    QAction* memoryMapItem_ = nullptr;
    QMenu* radarMenu_ = nullptr;
    QLabel* identLabel_ = nullptr;
    QLabel* collectorLabel_ = nullptr;
    ParameterExchanges* parameters_ = nullptr;
    RadarUnitLink* radarUnit_ = nullptr;
    StatisticsDownload* statistics_ = nullptr;
};
