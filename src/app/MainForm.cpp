#include "app/MainForm.h"

#include "app/Application.h"
#include "app/DialogPlacement.h"
#include "app/HandlerGuard.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/ClockExchanges.h"
#include "config/ParameterExchanges.h"
#include "data/DataFileActions.h"
#include "data/DataTableModel.h"
#include "data/DownloadState.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/MaintenanceCommands.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarFirmwareUpload.h"
#include "service/RadarState.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      connection_(std::make_unique<ConnectionState>()),
      sign_(std::make_unique<SignState>()),
      download_(std::make_unique<DownloadState>()),
      radar_(std::make_unique<RadarState>()),
      firmware_(std::make_unique<FirmwareUploadState>()),
      texts_(std::make_unique<MainFormTexts>()),
      link_(std::make_unique<ControllerLink>(*this)),
      connector_(std::make_unique<SignConnector>(*this)),
      maintenance_(std::make_unique<MaintenanceCommands>(*this)),
      controllerUpdate_(std::make_unique<ControllerFirmwareUpdate>(*this)),
      radarUnit_(std::make_unique<RadarUnitLink>(*this)),
      radarVariables_(std::make_unique<RadarVariableWalk>(*this)),
      radarUpload_(std::make_unique<RadarFirmwareUpload>(*this)),
      statistics_(std::make_unique<StatisticsDownload>(*this)),
      gridView_(std::make_unique<StatisticsGrid>(*this)),
      files_(std::make_unique<DataFileActions>(*this)),
      parameters_(std::make_unique<ParameterExchanges>(*this)),
      clock_(std::make_unique<ClockExchanges>(*this))
{
    setupUi(this);
    // Every box and dialog from now on is centred on this window.
    new DialogPlacement(this);
    // The menu of the service functions is hidden in the layout; creation shows it.
    SzervizMenu->menuAction()->setVisible(false);

    gridModel_ = new DataTableModel(27, this);
    AdatokGrid->setModel(gridModel_);
    AdatokGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    AdatokGrid->horizontalHeader()->setHighlightSections(false);
    // New class headers (a download, a file) may be wider than the columns.
    connect(gridModel_, &QAbstractItemModel::headerDataChanged, this, [this] { GridView().FitGridColumns(); });

    // A permanent label: the status tip of a menu item under the mouse would wipe a temporary message.
    statusLabel_ = new QLabel(StatusBar);
    statusLabel_->setObjectName(QStringLiteral("StatusLabel"));
    StatusBar->addPermanentWidget(statusLabel_, 1);

    Texts().AdatokSaveFilter = QStringLiteral(
        "Csv, dfs and text files|*.csv;*.txt;*.dfs|Csv files|*.csv|Dfs files|*.dfs|Txt files|*.txt|All files|*.*");
    Texts().OpenDialogDatFilter = QStringLiteral("Dfs files|*.dfs|All files|*.*");

    Connection().RxIntervalSlow = 200;
    Connection().RxIntervalNormal = 5;
    Download().RecalculationMethod = 0;
    Connector().ResetLinkState();

    setSerialLogSink([this](const QString& text) { WriteLog(text); });
    setSerialDataArrived([this] { Link().WakeReceiveTick(); });
    connectHandlers();
}

TMainForm::~TMainForm()
{
    setSerialDataArrived({});
    setSerialLogSink({});
}

void TMainForm::connectHandlers()
{
    const std::pair<QAction*, void (TMainForm::*)()> menuHandlers[] = {
        {MenuOpenData, &TMainForm::MenuOpenDataClick},
        {MenuSavedata, &TMainForm::MenuSavedataClick},
        {MenuExportData, &TMainForm::MenuExportDataClick},
        {MenuSavedataTXT, &TMainForm::MenuSavedataTXTClick},
        {MenuExit, &TMainForm::MenuExitClick},
        {MenuCommon, &TMainForm::MenuCommonClick},
        {MenuStoring, &TMainForm::MenuStoringClick},
        {MenuBluetooth, &TMainForm::MenuBluetoothClick},
        {MenuTime, &TMainForm::MenuTimeClick},
        {MenuSerial, &TMainForm::MenuSerialClick},
        {MenuModem, &TMainForm::MenuModemClick},
        {MenuDataRecalc, &TMainForm::MenuDataRecalcClick},
        {MenuErase, &TMainForm::MenuEraseClick},
        {MenuIdentRead, &TMainForm::MenuIdentReadClick},
        {MenuSerialSearch, &TMainForm::MenuSerialSearchClick},
        {MenuSerialMan, &TMainForm::MenuSerialManClick},
        {MenuBlueReset, &TMainForm::MenuBlueResetClick},
        {MenuKimenetek, &TMainForm::MenuKimenetekClick},
        {MenuMemoriaTerkep, &TMainForm::MenuMemoriaTerkepClick},
        {MenuTimeOffset, &TMainForm::MenuTimeOffsetClick},
        {MenuFirmUpdate, &TMainForm::MenuFirmUpdateClick},
        {MenuLines, &TMainForm::MenuLinesClick},
        {MenuSum, &TMainForm::MenuSumClick},
        {MenuRazovudRead, &TMainForm::MenuRazovudReadClick},
        {MenuRazovudRadarSettingsRead, &TMainForm::MenuRazovudRadarSettingsReadClick},
        {MenuRazovudRadarSettings, &TMainForm::MenuRazovudRadarSettingsClick},
        {MenuRazovudSetVar, &TMainForm::MenuRazovudSetVarClick},
        {MenuRazovudFirmware, &TMainForm::MenuRazovudFirmwareClick},
        {MenuFeedback, &TMainForm::MenuFeedbackClick},
        {MenuAbout, &TMainForm::MenuAboutClick},
        {MenuAlap, &TMainForm::MenuAlapClick},
        {MenuGyari, &TMainForm::MenuGyariClick},
        {MenuFWParams, &TMainForm::MenuFWParamsClick},
    };
    for (const auto& [action, handler] : menuHandlers)
        connect(action, &QAction::triggered, this, [this, handler = handler] { runGuarded([&] { (this->*handler)(); }); });
    // MenuAutoTime and MenuPortSearch are check items: the action toggles its own mark once per click.

    connect(ButtonDownload, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonDownloadClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { runGuarded([this] { Button1Click(); }); });
    connect(RadarTesztBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { RadarTesztBtnClick(); }); });
    connect(AdatokGrid, &QTableView::doubleClicked, this, [this] { runGuarded([this] { AdatokGridDblClick(); }); });

    RxTimer.setOnTimer([this] { RxTimerTimer(); });
    TimeOut.setOnTimer([this] { TimeOutTimer(); });
    RxTimer2.setOnTimer([this] { RxTimer2Timer(); });
    ParancsTimer.setOnTimer([this] { ParancsTimerTimer(); });
    RadarTimer.setOnTimer([this] { RadarTimerTimer(); });
    ExcelTimer.setOnTimer([this] { ExcelTimerTimer(); });
    FwUpdateTimer.setOnTimer([this] { FwUpdateTimerTimer(); });

    // The application's activation also redraws the grid.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            queueFormActivate();
    });
}

void TMainForm::queueFormActivate()
{
    if (formActivateQueued_)
        return;
    formActivateQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        formActivateQueued_ = false;
        runGuarded([this] { FormActivate(); });
    });
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        queueFormActivate();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool allowed = false;
    bool failed = true;
    runGuarded([&] {
        allowed = FormCloseQuery();
        failed = false;
    });
    // The failure refuses this close; a failure that repeats must not keep the program running for good.
    if (failed)
        allowed = closeQueryFailed_;
    closeQueryFailed_ = failed;
    if (!allowed) {
        event->ignore();
        return;
    }
    runGuarded([this] { FormClose(); });
    event->accept();
    // The program ends with its main window, whatever other window is still open.
    QCoreApplication::exit(Application::ExitStatus());
}

void TMainForm::FormShow()
{
    GridView().GridRedrawOn = true;
}

void TMainForm::FormActivate()
{
    if (Download().ProcessingData)
        return;
    GridView().SetGridRedraw(true);
    AdatokGrid->viewport()->repaint();
    if (!GridView().GridRedrawOn)
        GridView().SetGridRedraw(false);
}

bool TMainForm::FormCloseQuery()
{
    if (!Download().UnsavedData)
        return true;
    return Services::prompter().askYesNo(Texts().NoSave, {}, Prompter::Icon::Warning, Prompter::Default::No);
}

void TMainForm::SetStatusText(const QString& text)
{
    statusLabel_->setText(text);
}

QString TMainForm::StatusText() const
{
    return statusLabel_->text();
}
