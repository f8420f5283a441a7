#pragma once

#include "app/CheckedFile.h"
#include "app/DeferredPrompts.h"
#include "app/VclTimer.h"
#include "link/ControllerLink.h"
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
class ClockExchanges;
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
namespace DataFiles {
struct FileHeader;
}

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

    // ---- forwarders to Link() while the callers move
    bool SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs = 0) { return Link().SendRequest(payload, awaitedReply, intervalMs); }
    bool readMemory(uint32_t address, MemoryReadCallback onBlock = {}) { return Link().readMemory(address, std::move(onBlock)); }
    bool writeMemory(uint32_t address, QByteArrayView bytes, ReplyCallback onAck = {}) { return Link().writeMemory(address, bytes, std::move(onAck)); }
    bool BuildCommandFrame(QByteArrayView payload, QByteArray& frame) { return Link().BuildCommandFrame(payload, frame); }
    bool ParseReplyFrame(QByteArrayView frame, QByteArray& payload) { return Link().ParseReplyFrame(frame, payload); }
    int WritePort(QByteArrayView bytes) { return Link().WritePort(bytes); }
    void BeginUserExchange() { Link().BeginUserExchange(); }
    void EndExchange() { Link().EndExchange(); }
    void DiscardReceived() { Link().DiscardReceived(); }
    bool ReplyAwaited() const { return link_->ReplyAwaited(); }
    bool ReplyIsAwaited(uint8_t code) const { return link_->ReplyIsAwaited(code); }
    bool RadarReplyAwaited() const { return link_->RadarReplyAwaited(); }
    void WakeReceiveTick() { Link().WakeReceiveTick(); }
    bool ReceiveFrames() { return Link().ReceiveFrames(); }

    // ---- receive dispatcher (every complete frame of what the port holds)
    // Handlers of the replies, by reply code; each runs after the generic handling.
    void ReplyDownloadHeader(const ReplyPayload& reply);        // 'l'
    void ReplyDownloadEnd(const ReplyPayload& reply);           // 'v'
    void ReplyDataBlock(const ReplyPayload& reply);             // 'x'

    // ---- controller-collector download (src/data/MainFormDownload.cpp)
    // 'O', awaiting the next 'x' with the interval in force; false when it could not go out.
    [[nodiscard]] bool RequestNextDataBlock();
    // Drawing back on, progress window closed, "finish", data unsaved.
    void EndCollectorDownload();
    bool IsDivoReduCollector() const;
    // Radar type 4: the records carry detector totals instead of classes.
    bool IsDetectorLayout() const;
    // The column-0 text of a time in the user's formats.
    QString GridDateTimeText(double time) const;
    // The same for work over many rows: the formats are read from the locale
    // once, when it is made, and not again for every row.
    std::function<QString(double)> GridDateTimeTexts() const;
    // The time format of column 0: the user's, without seconds.
    QString GridTimeFormat() const;
    // Widens each grid column to its header and column 0 to its widest date text.
    void FitGridColumns();

    // ---- data files (src/data/MainFormDataFiles.cpp)
    void SaveDataFile(bool dfs);
    DataFiles::FileHeader DataFileHeader() const;
    // The sign's identification and the time; "Temp" (with a message per character) for a name a file cannot carry.
    QString DefaultDataFileName();
    QString DefaultDataFileName(const QDateTime& at);
    // The save dialog AdatokSave with its filter at `filterIndex` (1 first); the
    // chosen filter's extension is added to a name without one. Empty: cancelled.
    // `confirmOverwrite` false: the caller asks about an existing file itself.
    QString AskDataFileName(const QString& title, const QString& name, int filterIndex, const QString& extension,
                            bool confirmOverwrite);
    // The save dialog's filter changed to AdatokSaveFilterIndex: the default extension follows it.
    void AdatokSaveTypeChange();

    // ---- radar link (src/service): requests, replies, data pages, erase
    // One record of a page reply: its 0xAA, then dataBytes after the length byte.
    void AddRadarRecord(const uint8_t* record, int dataBytes);
    // The records of a finished download into rows: built, put on the
    // quarter-hour grid, merged to the storing period, restarts marked.
    enum class RowProcessing { Done, Aborted, NotCorrectable, Busy };
    RowProcessing ProcessRadarRecords();
    // Row work that lets the events run now and then (the progress window
    // repaints, its Abort works) with that window the only one taking input.
    // False, and nothing run, while other row work runs.
    bool RunRowWork(const std::function<void()>& work);
    // Inside RunRowWork: the bar's position, and the events every few dozen ms.
    void RowWorkStep(int position);
    void SetRecalculationMethod(int value);
    int GetRecalculationMethod() const;
    // A download that ended without its end: the rows so far are built and kept, and unsaved.
    void KeepInterruptedDownloadRows(bool radar);


    // ---- connect sequence: 'y' -> N, A, (F), T, (clock), (radar information)
    // Later work fills these; the chain runs through them.

    void SetStatusText(const QString& text);
    QString StatusText() const;
    DataTableModel* Grid() const { return gridModel_; }

    // Drawing of AdatokGrid on or off (the bulk-update mode of long edits).
    void SetGridRedraw(bool on);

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

    bool GridRedrawOn = false;
    // Every window exists. A splash shown while they are created lets the timers
    // run; the receive tick and the reply timeout wait until then.
    bool WindowsCreated() const { return windowsCreated_; }
    void SetWindowsCreated() { windowsCreated_ = true; }

    // ---- the exchange in hand: what it armed, cleared whole when it ends
    PendingExchange Exchange;
    using CollectorDownloadPhase = PendingExchange::CollectorDownloadPhase;

    // FileNotRegular or FileTooLarge for a file a reader refused as such; empty otherwise.
    QString FileRefusalText(CheckedFile::Read::Status status, const QString& name, qint64 maxBytes) const;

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
    const SignConnector& Connector() const { return *connector_; }
    MaintenanceCommands& Maintenance() { return *maintenance_; }
    ControllerFirmwareUpdate& ControllerUpdate() { return *controllerUpdate_; }
    RadarUnitLink& RadarUnit() { return *radarUnit_; }
    RadarVariableWalk& RadarVariables() { return *radarVariables_; }
    RadarFirmwareUpload& RadarUpload() { return *radarUpload_; }
    StatisticsDownload& Statistics() { return *statistics_; }
    StatisticsGrid& GridView() { return *gridView_; }
    DataFileActions& Files() { return *files_; }
    ParameterExchanges& Parameters() { return *parameters_; }
    const ParameterExchanges& Parameters() const { return *parameters_; }
    ClockExchanges& Clock() { return *clock_; }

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
    std::unique_ptr<ClockExchanges> clock_;

    // ---- the save dialog (AdatokSave): its default extension and filter in force
    QString AdatokSaveDefaultExt;
    int AdatokSaveFilterIndex = 1; // 1 first, as AdatokSaveFilter lists them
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
