#pragma once

#include "app/DeferredPrompts.h"
#include "app/ReportSink.h"
#include "app/VclTimer.h"
#include "link/CommandCodes.h"
#include "link/PendingExchange.h"
#include "ui_MainForm.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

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
class OperationProgress;
class WinIniFile;
class QLabel;
struct ConnectionState;
struct FirmwareUploadState;
struct MainFormTexts;
struct SignState;

// The main window: its widgets, handlers, timers and the state the subsystems share.
// Each subsystem's work is a class of its own folder, reached through an accessor.
class TMainForm : public QMainWindow, public Ui::TMainForm, public ReportSink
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

    // Runs the handler of a menu item or button as its click does. One that talks to the
    // sign is refused, with a message, while a long operation holds the line; one that
    // changes the table is refused while a download fills it.
    void Activate(QObject* control);
    // The line's holder changed: the items it refuses are disabled, the others enabled.
    void LineHolderChanged();
    // A window that shows or writes the sign's values is open, or rows are being built:
    // the identification after a restart, whose chain writes those values, waits.
    bool SignValuesInUse() const;
    // A deferred request (the identification after a restart, the radar information, an
    // erase) may go now: the line is free, and no question, box or file dialog, nor a
    // window of the sign's values, is open.
    bool DeferredRequestMayGo();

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
    bool WriteLog(const QString& message) override;
    // Writes one key of rizu.ini; when that fails the old file stays, and the log and a
    // box (queued: this may run inside the receive tick) say why.
    void SaveSetting(const QString& section, const QString& key, const QString& value);
    // Logs why rizu.ini could not be written and gives the text for the user.
    QString LogSettingsNotSaved(const WinIniFile& settings);
    // The pop-up message for 1500 ms ("Ready" after each completed exchange).
    void ShowInfoPopup(const QString& text) override;
    // Fills ProductVersion from the build; false when the build carries none.
    bool ReadProductVersion();

    // ---- the status bar and the data grid
    void SetStatusText(const QString& text) override;
    QString StatusText() const;
    DataTableModel* Grid() const { return gridModel_; }

    // Boxes of the link code (reply handlers, timeouts): shown after the tick, one at a time.
    DeferredPrompts& Prompts() override { return prompts_; }

    // ---- timers (design intervals, all off)
    VclTimer RxTimer{5};
    VclTimer TimeOut{DefaultTimeoutMs};
    VclTimer RxTimer2{50};
    VclTimer ParancsTimer{2000};
    VclTimer RadarTimer{500};
    VclTimer ExcelTimer{2000};
    VclTimer FwUpdateTimer{1000};

    // Every window exists. A splash shown while they are created lets the timers
    // run; the receive tick and the reply timeout wait until then.
    bool WindowsCreated() const { return windowsCreated_; }
    void SetWindowsCreated() { windowsCreated_ = true; }


    // ---- the subsystems' state, each in its own header
    ConnectionState& Connection() { return *connection_; }
    const ConnectionState& Connection() const { return *connection_; }
    SignState& Sign() { return *sign_; }
    const SignState& Sign() const { return *sign_; }
    FirmwareUploadState& Firmware() { return *firmware_; }
    const FirmwareUploadState& Firmware() const { return *firmware_; }
    // The texts and factory defaults that FormCreate reads from the language file.
    MainFormTexts& Texts() { return *texts_; }
    const MainFormTexts& Texts() const override { return *texts_; }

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
    const StatisticsDownload& Statistics() const { return *statistics_; }
    StatisticsGrid& GridView() { return *gridView_; }
    DataFileActions& Files() { return *files_; }
    ParameterExchanges& Parameters() { return *parameters_; }
    const ParameterExchanges& Parameters() const { return *parameters_; }
    ClockExchanges& Clock() { return *clock_; }
    // The progress window of the long operations, as the parts see it.
    OperationProgress& Progress() override;
    // The user's Abort in the progress window (its button, or closing it) goes to the
    // operation it concerns; each part acts only on its own.
    void ProgressAborted();
    // The user closes the progress window: during a firmware upload the stop is asked
    // first (No the default); false keeps the window and the upload.
    bool ProgressCloseQuery();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What a menu item or button needs of the line.
    // Sign: talks to the sign; Table: replaces or reworks the table; PortChoice: the port
    // dialog, a step of the connection (let in while the connection holds the line).
    enum class LineUse { Local, Sign, Table, PortChoice };
    struct ControlHandler
    {
        void (TMainForm::*handler)() = nullptr;
        LineUse use = LineUse::Local;
    };
    bool LineRefuses(LineUse use) const;

    void connectHandlers();
    // The window's and the application's activation both come with one switch back
    // to the program: they share one FormActivate, run once their events are through.
    void queueFormActivate();

    std::unique_ptr<ConnectionState> connection_;
    std::unique_ptr<SignState> sign_;
    std::unique_ptr<FirmwareUploadState> firmware_;
    std::unique_ptr<MainFormTexts> texts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<SignConnector> connector_;
    std::unique_ptr<MaintenanceCommands> maintenance_;
    std::unique_ptr<ControllerFirmwareUpdate> controllerUpdate_;
    std::unique_ptr<RadarUnitLink> radarUnit_;
    std::unique_ptr<RadarVariableWalk> radarVariables_;
    std::unique_ptr<RadarFirmwareUpload> radarUpload_;
    // The data parts use the widgets: made in the constructor's body, once they are.
    std::unique_ptr<StatisticsGrid> gridView_;
    std::unique_ptr<StatisticsDownload> statistics_;
    std::unique_ptr<DataFileActions> files_;
    std::unique_ptr<ParameterExchanges> parameters_;
    std::unique_ptr<ClockExchanges> clock_;

    DeferredPrompts prompts_;
    bool windowsCreated_ = false;
    QHash<QObject*, ControlHandler> controlHandlers_;

    DataTableModel* gridModel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    bool formActivateQueued_ = false;
    // A close query that failed once does not keep the window open a second time.
    bool closeQueryFailed_ = false;
};

extern TMainForm* MainForm;

// rizu.ini beside the program.
QString SettingsFilePath();
