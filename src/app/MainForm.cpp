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
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"

#include <QAbstractButton>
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
      firmware_(std::make_unique<FirmwareUploadState>()),
      texts_(std::make_unique<MainFormTexts>()),
      link_(std::make_unique<ControllerLink>(
          *this, *connection_, *firmware_, TimeOut, RxTimer, ParancsTimer, RadarTimer,
          ControllerLink::WindowHooks{[this] { return WindowsCreated(); }, [this] { RxTimerTimer(); },
                                      [this] { LineHolderChanged(); },
                                      // The restart wait's count and the row work are an operation's
                                      // too; its identification waiting for a free line is not, or
                                      // the two would wait for each other.
                                      [this] {
                                          return (FwUpdateTimer.Enabled() && !Firmware().RestartIdentificationDue) ||
                                                 (statistics_ && Statistics().State().ProcessingData);
                                      }})),
      connector_(std::make_unique<SignConnector>(
          *this, *link_, *connection_, *sign_, *firmware_,
          [this](const QString& section, const QString& key, const QString& value) {
              SaveSetting(section, key, value);
          })),
      maintenance_(std::make_unique<MaintenanceCommands>(*this, *link_)),
      controllerUpdate_(std::make_unique<ControllerFirmwareUpdate>(*this, *link_, *connection_, *firmware_,
                                                                   *connector_, RxTimer, FwUpdateTimer)),
      radarUnit_(std::make_unique<RadarUnitLink>(*this, *link_, *maintenance_, *sign_, *firmware_, ParancsTimer)),
      radarVariables_(std::make_unique<RadarVariableWalk>(*this, *link_, *radarUnit_, *connection_)),
      radarUpload_(std::make_unique<RadarFirmwareUpload>(*this, *link_, *radarUnit_, *connection_, *firmware_, RxTimer,
                                                         RadarTimer)),
      parameters_(std::make_unique<ParameterExchanges>(*this, *link_, *sign_, *maintenance_)),
      clock_(std::make_unique<ClockExchanges>(*this, *link_, *connector_))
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

    // The data parts work on the grid and the panel beside it: made once the widgets are.
    const StoredDataPanel panel{*LabelStPeriod, *StorePeriod, *LabelStAlsoH, *StoreAlsoH, *LabelStLepcso,
                                *StoreLepcso,   *LabelUnit1,  *LabelUnit2,   *LabelIdent};
    gridView_ = std::make_unique<StatisticsGrid>(*AdatokGrid);
    statistics_ = std::make_unique<StatisticsDownload>(*this, Link(), Sign(), *gridModel_,
                                                       DownloadWidgets{*AdatokGrid, panel, *CheckBoxDelete},
                                                       GridView(), RadarUnit(), Maintenance(),
                                                       [this] { FormActivate(); });
    files_ = std::make_unique<DataFileActions>(*this, *gridModel_, panel, Statistics());

    // Every part exists now: hand each one the parts made after it. The link's first,
    // as ending an exchange reaches the radar's and the download's state.
    Link().ConnectParts(Connector(), Maintenance(), ControllerUpdate(), RadarUnit(), RadarUpload(), Statistics(),
                        Parameters(), Clock());
    ControllerUpdate().ConnectParts(Files(), [this] { return DeferredRequestMayGo(); }, [this] { close(); });
    Connector().ConnectParts({.portSearch = *MenuPortSearch,
                              .autoTime = *MenuAutoTime,
                              .memoryMap = *MenuMemoriaTerkep,
                              .radarMenu = *RadarMenu,
                              .identLabel = *LabelIdent,
                              .collectorLabel = *LabelAdatgyujt},
                             Parameters(), RadarUnit(), Statistics());
    Maintenance().ConnectParts(Parameters(), RadarUnit(), Statistics());
    RadarUnit().ConnectParts(Statistics(), RadarVariables(), RadarUpload(), *AdatokGrid, *gridModel_, *CheckBoxDelete,
                             [this] { return DeferredRequestMayGo(); });
    Statistics().ConnectParts(Parameters());
    Files().ConnectParts(Parameters());

    // New class headers (a download, a file) may be wider than the columns; rows
    // rebuilt in bulk (a radar download, a recalculation) come as one reset
    // without a header signal, and a reset gives the columns their default widths.
    connect(gridModel_, &QAbstractItemModel::headerDataChanged, this, [this] { GridView().FitGridColumns(); });
    connect(gridModel_, &QAbstractItemModel::modelReset, this, [this] { GridView().FitGridColumns(); });

    // A permanent label: the status tip of a menu item under the mouse would wipe a temporary message.
    statusLabel_ = new QLabel(StatusBar);
    statusLabel_->setObjectName(QStringLiteral("StatusLabel"));
    StatusBar->addPermanentWidget(statusLabel_, 1);

    Connection().RxIntervalSlow = 200;
    Connection().RxIntervalNormal = 5;
    Statistics().State().RecalculationMethod = 0;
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
    using enum LineUse;
    const struct
    {
        QObject* control;
        void (TMainForm::*handler)();
        LineUse use;
    } handlers[] = {
        {MenuOpenData, &TMainForm::MenuOpenDataClick, Table},
        {MenuSavedata, &TMainForm::MenuSavedataClick, Table},
        {MenuExportData, &TMainForm::MenuExportDataClick, Table},
        {MenuSavedataTXT, &TMainForm::MenuSavedataTXTClick, Table},
        {MenuExit, &TMainForm::MenuExitClick, Local},
        {MenuCommon, &TMainForm::MenuCommonClick, Sign},
        {MenuStoring, &TMainForm::MenuStoringClick, Sign},
        {MenuBluetooth, &TMainForm::MenuBluetoothClick, Sign},
        {MenuTime, &TMainForm::MenuTimeClick, Sign},
        {MenuSerial, &TMainForm::MenuSerialClick, Local},
        {MenuModem, &TMainForm::MenuModemClick, Sign},
        {MenuDataRecalc, &TMainForm::MenuDataRecalcClick, Table},
        {MenuErase, &TMainForm::MenuEraseClick, Sign},
        {MenuIdentRead, &TMainForm::MenuIdentReadClick, Sign},
        {MenuSerialSearch, &TMainForm::MenuSerialSearchClick, Sign},
        {MenuSerialMan, &TMainForm::MenuSerialManClick, PortChoice},
        {MenuBlueReset, &TMainForm::MenuBlueResetClick, Sign},
        {MenuKimenetek, &TMainForm::MenuKimenetekClick, Sign},
        {MenuMemoriaTerkep, &TMainForm::MenuMemoriaTerkepClick, Sign},
        {MenuTimeOffset, &TMainForm::MenuTimeOffsetClick, Sign},
        {MenuFirmUpdate, &TMainForm::MenuFirmUpdateClick, Sign},
        {MenuLines, &TMainForm::MenuLinesClick, Table},
        {MenuSum, &TMainForm::MenuSumClick, Table},
        {MenuRazovudRead, &TMainForm::MenuRazovudReadClick, Sign},
        {MenuRazovudRadarSettingsRead, &TMainForm::MenuRazovudRadarSettingsReadClick, Sign},
        {MenuRazovudRadarSettings, &TMainForm::MenuRazovudRadarSettingsClick, Sign},
        {MenuRazovudSetVar, &TMainForm::MenuRazovudSetVarClick, Sign},
        {MenuRazovudFirmware, &TMainForm::MenuRazovudFirmwareClick, Sign},
        {MenuFeedback, &TMainForm::MenuFeedbackClick, Local},
        {MenuAbout, &TMainForm::MenuAboutClick, Local},
        {MenuAlap, &TMainForm::MenuAlapClick, Sign},
        {MenuGyari, &TMainForm::MenuGyariClick, Sign},
        {MenuFWParams, &TMainForm::MenuFWParamsClick, Sign},
        {ButtonDownload, &TMainForm::ButtonDownloadClick, Sign},
        {Button1, &TMainForm::Button1Click, Table},
        {RadarTesztBtn, &TMainForm::RadarTesztBtnClick, Sign},
    };
    for (const auto& [control, handler, use] : handlers) {
        controlHandlers_.insert(control, {handler, use});
        if (auto* action = qobject_cast<QAction*>(control))
            connect(action, &QAction::triggered, this, [this, action] { Activate(action); });
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            connect(button, &QAbstractButton::clicked, this, [this, button] { Activate(button); });
    }
    // MenuAutoTime and MenuPortSearch are check items: the action toggles its own mark once per click.
    // The double click adds a row to the chart: it reads the table, so it waits for a download too.
    connect(AdatokGrid, &QTableView::doubleClicked, this, [this] {
        runGuarded([this] {
            if (LineRefuses(LineUse::Table) && Link().RefuseWhileLineHeld())
                return;
            AdatokGridDblClick();
        });
    });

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

bool TMainForm::LineRefuses(LineUse use) const
{
    const LineOperation holder = link_->LineHolder();
    switch (use) {
    case LineUse::Sign:
        return holder != LineOperation::None;
    case LineUse::Table:
        return LineOwner::fillsTable(holder);
    case LineUse::PortChoice:
        return holder != LineOperation::None && holder != LineOperation::Connection;
    case LineUse::Local:
        break;
    }
    return false;
}

void TMainForm::Activate(QObject* control)
{
    const auto found = controlHandlers_.constFind(control);
    if (found == controlHandlers_.constEnd())
        return;
    const ControlHandler handler = *found;
    runGuarded([&] {
        // One guard for every menu item and button: nothing may cut a long operation short.
        if (LineRefuses(handler.use) && Link().RefuseWhileLineHeld())
            return;
        (this->*handler.handler)();
    });
}

void TMainForm::LineHolderChanged()
{
    // Only the enabled state: items hidden for good stay hidden.
    for (auto it = controlHandlers_.constBegin(); it != controlHandlers_.constEnd(); ++it) {
        if (it->use == LineUse::Local || it.key() == Button1 || it.key() == RadarTesztBtn)
            continue;
        if (auto* action = qobject_cast<QAction*>(it.key()))
            action->setEnabled(!LineRefuses(it->use));
        else if (auto* widget = qobject_cast<QWidget*>(it.key()))
            widget->setEnabled(!LineRefuses(it->use));
    }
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
    if (Statistics().State().ProcessingData)
        return;
    GridView().SetGridRedraw(true);
    AdatokGrid->viewport()->repaint();
    if (!GridView().GridRedrawOn)
        GridView().SetGridRedraw(false);
}

bool TMainForm::FormCloseQuery()
{
    // Every question the close owes is asked, each with No the default; the first No keeps the window.
    const auto ask = [](const QString& text) {
        return Services::prompter().askYesNo(text, {}, Prompter::Icon::Warning, Prompter::Default::No);
    };
    const LineOperation holder = Link().LineHolder();
    if (LineOwner::writesFirmware(holder) && !ask(Texts().FirmwareUploadCloseConfirm))
        return false;
    if (RadarVariables().ResetWalkRunning() && !ask(Texts().RadarResetCloseConfirm))
        return false;
    // The rows of a running download are not saved either.
    if (!Statistics().State().UnsavedData && !LineOwner::fillsTable(holder))
        return true;
    return ask(Texts().NoSave);
}

void TMainForm::SetStatusText(const QString& text)
{
    statusLabel_->setText(text);
}

QString TMainForm::StatusText() const
{
    return statusLabel_->text();
}
