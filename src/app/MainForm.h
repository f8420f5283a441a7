#pragma once

#include "app/CheckedFile.h"
#include "app/DeferredPrompts.h"
#include "app/VclTimer.h"
#include "link/PendingExchange.h"
#include "ui_MainForm.h"

#include <QByteArray>
#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class DataTableModel;
class ControllerLink;
class SignConnector;
class MaintenanceCommands;
class ControllerFirmwareUpdate;
class RadarUnitLink;
class RadarVariableWalk;
class RadarFirmwareUpload;
class StatisticsDownload;
class StatisticsGrid;
class DataFileActions;
class ParameterExchanges;
class WinIniFile;
class ReplyPayload;
class QFileDialog;
class QLabel;
struct ConnectionState;
struct DownloadState;
struct FirmwareUploadState;
struct MainFormTexts;
struct RadarState;
struct SignState;

// The main window: the hub every subsystem reads and writes.
class TMainForm : public QMainWindow, public Ui::TMainForm
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- window events
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();

    // ---- menu handlers
    void MenuOpenDataClick();
    void MenuSavedataClick();
    void MenuExportDataClick();
    void MenuSavedataTXTClick();
    void MenuExitClick();
    void MenuCommonClick();
    void MenuStoringClick();
    void MenuBluetoothClick();
    void MenuTimeClick();
    void MenuSerialClick();
    void MenuModemClick();
    void MenuDataRecalcClick();
    void MenuEraseClick();
    void MenuIdentReadClick();
    void MenuSerialSearchClick();
    void MenuSerialManClick();
    void MenuBlueResetClick();
    void MenuKimenetekClick();
    void MenuMemoriaTerkepClick();
    void MenuTimeOffsetClick();
    void MenuFirmUpdateClick();
    void MenuLinesClick();
    void MenuSumClick();
    void MenuRazovudReadClick();
    void MenuRazovudRadarSettingsReadClick();
    void MenuRazovudRadarSettingsClick();
    void MenuRazovudSetVarClick();
    void MenuRazovudFirmwareClick();
    void MenuFeedbackClick();
    void MenuAboutClick();
    void MenuAlapClick();
    void MenuGyariClick();
    void MenuFWParamsClick();

    // ---- buttons and grid
    void ButtonDownloadClick();
    void Button1Click();
    void RadarTesztBtnClick();
    void AdatokGridDblClick();

    // ---- timers
    void RxTimerTimer();
    void TimeOutTimer();
    void RxTimer2Timer();
    void ParancsTimerTimer();
    void RadarTimerTimer();
    void ExcelTimerTimer();
    void FwUpdateTimerTimer();

    // ---- shared helpers
    // Appends to the monthly log; text without a final line feed waits for the rest of its line.
    bool WriteLog(const QString& message);
    // Writes one key of rizu.ini; when that fails the old file stays, and the log and a
    // box (queued: this may run inside the receive tick) say why.
    void SaveSetting(const QString& section, const QString& key, const QString& value);
    // Logs why rizu.ini could not be written and gives the text for the user.
    QString LogSettingsNotSaved(const WinIniFile& settings);
    // The pop-up message for 1500 ms ("Ready" after each completed exchange).
    void ShowInfoPopup(const QString& text);
    // Fills ProductVersion from the build; false when the build carries none.
    bool ReadProductVersion();

    // ---- controller frames and requests
    // Wraps a payload (first byte the command code) into a controller frame;
    // false, and nothing built, when the payload is too long for the LEN byte.
    bool BuildCommandFrame(QByteArrayView payload, QByteArray& frame);
    // Checks a frame from the sign and hands out its payload.
    bool ParseReplyFrame(QByteArrayView frame, QByteArray& payload);
    // The one write path to the port; bytes written, 0 when the port is closed.
    int WritePort(QByteArrayView bytes);
    // What every sender does: frame and write the command, arm TimeOut for the
    // awaited reply (0: nothing particular), set its interval unless 0 (kept),
    // show the progress text. Arm a reply-routing slot before calling. False, and
    // nothing armed, when the payload does not fit a frame.
    // When it refuses, the exchange it would have begun is ended (nothing stays armed).
    [[nodiscard]] bool SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs = 0);
    // The sign's memory for every window: the block, or the write's acknowledge, goes to the
    // closure (none: to the memory-map window). False, nothing armed, when the address is
    // out of the memory (the memory-map window's message) or the request cannot go out.
    bool readMemory(uint32_t address, MemoryReadCallback onBlock = {});
    bool writeMemory(uint32_t address, QByteArrayView bytes, ReplyCallback onAck = {});
    // The user starts an exchange: whatever an earlier one left armed (a reply that never
    // came, a deferred command not yet sent) ends here.
    void BeginUserExchange();
    // Clears what the exchange in hand armed (Exchange, the awaited radar reply, the
    // deferred command); its timeout, a new exchange of the user and a disconnect call it.
    void EndExchange();
    // Drops what the port and the scanner hold: nothing received before a request answers it.
    void DiscardReceived();

    // ---- receive dispatcher (every complete frame of what the port holds)
    // A reply or a bootloader prompt is due: the timeout runs, or an upload or bootloader wait.
    bool ReplyAwaited() const;
    // Whether a controller reply of this code answers a request in hand; any
    // other is dropped unhandled.
    bool ReplyIsAwaited(uint8_t code) const;
    bool RadarReplyAwaited() const;
    void ReadBootloaderPrompt();
    // Bytes have come: the tick runs as soon as the events allow, not at its next beat.
    void WakeReceiveTick();
    // True when a radar frame was handed to RxTimer2.
    bool ReceiveFrames();
    bool DispatchFrames(qint64 nowMs);
    void DispatchReply(const QByteArray& frame, qint64 nowMs);
    // Unawaited replies are logged with a count, at most once a second.
    void NoteUnawaitedReply(uint8_t code, qint64 nowMs);
    void LogUnawaitedReplies(qint64 nowMs);
    // Handlers of the replies, by reply code; each runs after the generic handling.
    void ReplyModemSettingsWritten(const ReplyPayload& reply);  // '#'
    void ReplyMemoryWritten(const ReplyPayload& reply);         // ')'
    void ReplyMemoryBlock(const ReplyPayload& reply);           // ']'
    void ReplyGeneralParams(const ReplyPayload& reply);         // 'a'
    void ReplyBootloaderRestart(const ReplyPayload& reply);     // 'b'
    void ReplyBluetoothWritten(const ReplyPayload& reply);      // 'c'
    void ReplySaturdayScheduleWritten(const ReplyPayload& reply); // 'd'
    void ReplySundayScheduleWritten(const ReplyPayload& reply); // 'e'
    void ReplyWeekdaySchedule(const ReplyPayload& reply);       // 'f'
    void ReplyWeekdayScheduleWritten(const ReplyPayload& reply); // 'h'
    void ReplyClock(const ReplyPayload& reply);                 // 'i'
    void ReplyClockSet(const ReplyPayload& reply);              // 'j'
    void ReplySaturdaySchedule(const ReplyPayload& reply);      // 'k'
    void ReplySundaySchedule(const ReplyPayload& reply);        // 'm'
    void ReplySystemInfo(const ReplyPayload& reply);            // 'n'
    void ReplySpecialDaysWritten(const ReplyPayload& reply);    // 'p'
    void ReplySpecialDays(const ReplyPayload& reply);           // 'q'
    void ReplyGeneralParamsWritten(const ReplyPayload& reply);  // 'r'
    void ReplyStoringParamsWritten(const ReplyPayload& reply);  // 's'
    void ReplyStoringParams(const ReplyPayload& reply);         // 't'
    void ReplyStatisticsErased(const ReplyPayload& reply);      // 'u'
    void ReplyModemSettings(const ReplyPayload& reply);         // 'w'
    void ReplyProbeAnswer(const ReplyPayload& reply);           // 'y'
    void ReplyClockWithSecondsSet(const ReplyPayload& reply);   // '}'
    // The parts of 'n' and 'p' that a routed chain end replaces.
    void DecodeSystemInfo(const ReplyPayload& reply);
    void ContinueAfterSystemInfo();
    void FinishParameterWrite();
    // `written` false: the 'R' was not sent, so no "Ready".
    void EndGeneralParamsAloneWrite(bool written = true);

    // Bootloader bytes while an upload runs, and a '?' from a controller without firmware.
    void HandleBootloaderPrompt(uint8_t prompt);
    // Asks after the tick; on OK the file dialog (LoadFirmwareForBootloader) follows.
    void HandleMissingFirmware();
    void LoadFirmwareForBootloader();
    // Lets the user pick a controller firmware file and puts its image into FirmwareImage and
    // FirmwareSize. False when none with ".bin" in its name is picked, or when it cannot be
    // read (`report` gets `cannotOpen`) or is too large or empty (`report` gets `notValid`).
    bool LoadControllerFirmware(const std::function<void(const QString&)>& report, const QString& cannotOpen,
                                const QString& notValid);

    // ---- controller bootloader upload (the image in FirmwareImage, FirmwareSize)
    // Reply 'b' after a firmware-update request: upload mode on, header at once.
    void StartControllerUpload();
    void SendBootloaderHeader();  // '?'
    void SendNextFirmwarePage();  // '#'
    void FinishFirmwareUpload();  // '='
    // The progress window's close handler calls this: an upload still running
    // ends, its timeout stops and the ticks read normally again.
    void EndControllerUpload();
    // Reply 'b' after a software reset: the restart wait, then 'N'.
    void StartRestartCountdown();
    // 'B' without a new firmware: the controller restarts and reads its settings.
    void SoftwareReset();

    // ---- maintenance commands
    // 'U', awaiting 'u'.
    void KvdErase();
    // Erases without asking: for the end of a parameter write whose erase the
    // user has just confirmed. Everything else goes through MenuEraseClick.
    void EraseStatisticsConfirmed();
    // The radar erase 2 s after 'U' for a DivoRedu collector (ParancsTimer).
    void ScheduleRadarErase();
    // Hook: reply 'r' outside a factory reset goes on with the weekday schedule ('H').
    void SendWeekdayScheduleWrite();

    // Hooks of the storing and general-parameters dialogs: the text of a
    // RadioPeriod item, and the sign's unit put into RadioUnit (its marker cleared).
    QString StoringPeriodItemText(int index) const;
    void ApplySignUnit(bool mph);

    // Hook of the general-parameters dialog: the caption of its GroupIdentify.
    QString IdentGroupCaption() const;

    // ---- timeouts
    // Radar frame around a payload.
    QByteArray BuildRadarFrame(QByteArrayView payload);

    // ---- radar link (src/service): requests, replies, data pages, erase
    // Information request 0x0E, awaiting 0xF3.
    void RequestRadarInfo();
    // The request for RadarPage by the paging mode (0x23 with its count, or
    // 0x11), awaiting 'x'; the download header and every page reply send it.
    void SendRadarPageRequest();
    // Erase command 0x12, awaiting 'u' for 30 s.
    void RadarErase();
    // Hooks: replies of the radar variables (0x13 of a variable write, 0x19) and
    // of the radar bootloader (0x82). TimeOut still runs; they stop it when the
    // reply is the one they await.
    void RadarVariableReply(QByteArrayView payload);
    void RadarBootloaderStep(QByteArrayView payload);
    // The steps of RxTimer2Timer on a checked frame (unescaped, F3 to FC).
    void HandleRadarReply(QByteArrayView frame);
    void HandleInvalidRadarFrame(const QString& reason);
    // A page reply is awaited (also the one that ends a download the user aborted).
    bool RadarPagesAwaited() const;
    void RadarInfoReply(QByteArrayView frame);
    void RadarPageReply(QByteArrayView frame);
    void RadarEraseReply(uint8_t status);
    // The records into rows, the automatic erase and the record warnings.
    void EndRadarDownload(bool multiPage);

    // ---- radar variables (src/service/RadarVariableWalks.cpp)
    // One command each; false, with nothing sent, when the name or value cannot be encoded.
    bool SendRadarVarSet(const QString& name, const QString& value);
    bool SendRadarVarGet(const QString& name);
    // One step of a ten-variable walk; false when the walk is over.
    bool SendNextRadarVarSet(bool error);
    bool SendNextRadarVarGet(bool error);
    bool SendNextRadarVarStep(bool error, bool set);
    void StartRadarVarWalk(bool set);
    void FinishRadarVarWalk(bool set);
    void RadarVarDialogDone(bool ok);

    // ---- radar firmware upload (src/service/RadarFirmwareUpload.cpp)
    bool IsRadarPageUsed(int page) const;
    void SendRadarFirmwarePage(int page, bool blank);
    void RadarPageWriteRefused();
    void EndRadarUpload();
    // An invalid radar frame while the upload awaits an answer.
    void RadarUploadFrameInvalid();

    // ---- port search (the list is SerialForm's combo box, filled once at start)
    // The system's ports sorted, then those of SIGNDESK_EXTRA_PORTS (';' between names).
    void ListSerialPorts(QStringList& list);
    // Opens the next port of the list that opens and probes it; false at the end of the list.
    bool SearchNextPort();
    // The probe 'Y' on the open port, TimeOut on with this interval (its tag is the caller's).
    void SendProbe(int intervalMs);

    // ---- link state
    void ResetLinkState();
    // Version, parameterised mask and the decoded identification texts back to "no sign".
    void ClearSignVersionAndTexts();
    // Opens the stored port or starts the automatic search, and sends the first probe.
    void StartConnection();

    // ---- connect sequence: 'y' -> N, A, (F), T, (clock), (radar information)
    void RequestIdentification();
    void RequestSettings();
    void ReadStoringParameters();
    // Later work fills these; the chain runs through them.
    void GeneralParamsIntoDialog(const ReplyPayload& reply);  // 'a' into the general-parameters dialog
    void TickScheduleBox();                                    // its schedule box, before 'F'
    void RefreshModeTableHeader();                             // mode table and data table headers after 'a'
    void WeekdayScheduleIntoGrid(const ReplyPayload& reply);   // 'f' of the dialog's schedule read
    void StoringParamsIntoDialog(const ReplyPayload& reply);   // 't' into the storing dialog
    void ScheduleRadarInfo();                                  // deferred radar information request
    void ClockDialogTimeSet();                                 // '}' of a clock write from the clock dialog
    void ClockSetByConnection(uint8_t reply);                  // '}' or 'j' of the connection's clock write

    // ---- identification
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

    void SetStatusText(const QString& text);
    QString StatusText() const;
    DataTableModel* Grid() const { return gridModel_; }

    // Boxes of the link code (reply handlers, timeouts): shown after the tick, one at a time.
    DeferredPrompts Prompts;

    // ---- timers (design intervals, all off)
    VclTimer RxTimer{5};
    VclTimer TimeOut{2000};
    VclTimer RxTimer2{50};
    VclTimer ParancsTimer{2000};
    VclTimer RadarTimer{500};
    VclTimer ExcelTimer{2000};
    VclTimer FwUpdateTimer{1000};

    // Every window exists. A splash shown while they are created lets the timers
    // run; the receive tick and the reply timeout wait until then.
    bool WindowsCreated() const { return windowsCreated_; }
    void SetWindowsCreated() { windowsCreated_ = true; }

    // ---- the exchange in hand: what it armed, cleared whole when it ends
    PendingExchange Exchange;
    using CollectorDownloadPhase = PendingExchange::CollectorDownloadPhase;

    // ---- the subsystems' state, each in its own header
    ConnectionState& Connection() { return *connection_; }
    const ConnectionState& Connection() const { return *connection_; }
    SignState& Sign() { return *sign_; }
    const SignState& Sign() const { return *sign_; }
    DownloadState& Download() { return *download_; }
    const DownloadState& Download() const { return *download_; }
    RadarState& Radar() { return *radar_; }
    const RadarState& Radar() const { return *radar_; }
    FirmwareUploadState& Firmware() { return *firmware_; }
    const FirmwareUploadState& Firmware() const { return *firmware_; }
    // The texts and factory defaults that FormCreate reads from the language file.
    MainFormTexts& Texts() { return *texts_; }
    const MainFormTexts& Texts() const { return *texts_; }

    // ---- the subsystems' work, each in a class of its own folder
    ControllerLink& Link() { return *link_; }
    SignConnector& Connector() { return *connector_; }
    MaintenanceCommands& Maintenance() { return *maintenance_; }
    ControllerFirmwareUpdate& ControllerUpdate() { return *controllerUpdate_; }
    RadarUnitLink& RadarUnit() { return *radarUnit_; }
    RadarVariableWalk& RadarVariables() { return *radarVariables_; }
    RadarFirmwareUpload& RadarUpload() { return *radarUpload_; }
    StatisticsDownload& Statistics() { return *statistics_; }
    StatisticsGrid& GridView() { return *gridView_; }
    DataFileActions& Files() { return *files_; }
    ParameterExchanges& Parameters() { return *parameters_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectHandlers();
    // The window's and the application's activation both come with one switch back
    // to the program: they share one FormActivate, run once their events are through.
    void queueFormActivate();

    std::unique_ptr<ConnectionState> connection_;
    std::unique_ptr<SignState> sign_;
    std::unique_ptr<DownloadState> download_;
    std::unique_ptr<RadarState> radar_;
    std::unique_ptr<FirmwareUploadState> firmware_;
    std::unique_ptr<MainFormTexts> texts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<SignConnector> connector_;
    std::unique_ptr<MaintenanceCommands> maintenance_;
    std::unique_ptr<ControllerFirmwareUpdate> controllerUpdate_;
    std::unique_ptr<RadarUnitLink> radarUnit_;
    std::unique_ptr<RadarVariableWalk> radarVariables_;
    std::unique_ptr<RadarFirmwareUpload> radarUpload_;
    std::unique_ptr<StatisticsDownload> statistics_;
    std::unique_ptr<StatisticsGrid> gridView_;
    std::unique_ptr<DataFileActions> files_;
    std::unique_ptr<ParameterExchanges> parameters_;

    bool windowsCreated_ = false;

    DataTableModel* gridModel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    bool formActivateQueued_ = false;
    // A close query that failed once does not keep the window open a second time.
    bool closeQueryFailed_ = false;
};

extern TMainForm* MainForm;

// rizu.ini beside the program.
QString SettingsFilePath();
