#pragma once

#include "app/DeferredPrompts.h"
#include "app/VclTimer.h"
#include "data/DataFiles.h"
#include "data/MeasurementRecord.h"
#include "ui_MainForm.h"

#include <QByteArray>
#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DataTableModel;
class ReplyPayload;
class QFileDialog;
class SerialPort;

// The reply-routing closures: a memory block (address and 16 data bytes) and its length,
// or an acknowledge without arguments. Empty means the slot is not armed.
using MemoryReadCallback = std::function<void(const uint8_t* block, int length)>;
using ReplyCallback = std::function<void()>;

struct RadarVarItem
{
    QString Name;
    QString Value;
};

enum RadarVarStateCode : int32_t { RadarVarIdle = 0, RadarVarReadAll = 1, RadarVarGet = 2, RadarVarSet = 3 };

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
    // show the progress text. Arm a reply-routing slot before calling.
    void SendRequest(QByteArrayView payload, int awaitedReply, int intervalMs = 0);

    // ---- receive dispatcher (one controller frame per tick)
    // Whether a tick may wait for the port: a reply or a bootloader prompt is due.
    bool ReplyAwaited() const;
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
    void ReplyDownloadHeader(const ReplyPayload& reply);        // 'l'
    void ReplySundaySchedule(const ReplyPayload& reply);        // 'm'
    void ReplySystemInfo(const ReplyPayload& reply);            // 'n'
    void ReplySpecialDaysWritten(const ReplyPayload& reply);    // 'p'
    void ReplySpecialDays(const ReplyPayload& reply);           // 'q'
    void ReplyGeneralParamsWritten(const ReplyPayload& reply);  // 'r'
    void ReplyStoringParamsWritten(const ReplyPayload& reply);  // 's'
    void ReplyStoringParams(const ReplyPayload& reply);         // 't'
    void ReplyStatisticsErased(const ReplyPayload& reply);      // 'u'
    void ReplyDownloadEnd(const ReplyPayload& reply);           // 'v'
    void ReplyModemSettings(const ReplyPayload& reply);         // 'w'
    void ReplyDataBlock(const ReplyPayload& reply);             // 'x'
    void ReplyProbeAnswer(const ReplyPayload& reply);           // 'y'
    void ReplyClockWithSecondsSet(const ReplyPayload& reply);   // '}'
    // The parts of 'n' and 'p' that a routed chain end replaces.
    void DecodeSystemInfo(const ReplyPayload& reply);
    void ContinueAfterSystemInfo();
    void FinishParameterWrite();

    // Bootloader bytes while an upload runs, and a '?' from a controller without firmware.
    void HandleBootloaderPrompt(uint8_t prompt);
    enum class MissingFirmwareOutcome { Continue, SkipFrame, ProgramEnds };
    MissingFirmwareOutcome HandleMissingFirmware();

    // ---- controller bootloader upload (the image in FirmwareImage, FirmwareSize)
    // Reply 'b' after a firmware-update request: upload mode on, header at once.
    void StartControllerUpload();
    void SendBootloaderHeader();  // '?'
    void SendNextFirmwarePage();  // '#'
    void FinishFirmwareUpload();  // '='
    // The progress window's close handler calls this: an upload still running
    // ends, its timeout stops and the ticks read normally again.
    void EndControllerUpload();
    // Reply 'b' after a software reset (hook: the restart wait).
    void StartRestartCountdown();

    // ---- maintenance commands
    // 'U', awaiting 'u'.
    void KvdErase();
    // Erases without asking: for the end of a parameter write whose erase the
    // user has just confirmed. Everything else goes through MenuEraseClick.
    void EraseStatisticsConfirmed();
    // Hook: the radar erase 2 s after 'U' for a DivoRedu collector.
    void ScheduleRadarErase();
    // Hook: reply 'r' outside a factory reset goes on with the weekday schedule ('H').
    void SendWeekdayScheduleWrite();

    // ---- controller-collector download (src/data/MainFormDownload.cpp)
    // 'O', awaiting the next 'x' with the interval in force.
    void RequestNextDataBlock();
    // Drawing back on, progress window closed, "finish", data unsaved.
    void EndCollectorDownload();
    bool IsDivoReduCollector() const;
    // Radar type 4: the records carry detector totals instead of classes.
    bool IsDetectorLayout() const;
    // The column-0 text of a time in the user's formats.
    QString GridDateTimeText(double time) const;
    // Hooks of the storing and general-parameters dialogs: the text of a
    // RadioPeriod item, and the sign's unit put into RadioUnit (its marker cleared).
    QString StoringPeriodItemText(int index) const;
    void ApplySignUnit(bool mph);

    // ---- data files (src/data/MainFormDataFiles.cpp)
    void SaveDataFile(bool dfs);
    DataFiles::FileHeader DataFileHeader() const;
    // The sign's identification and the time; "Temp" (with a message per character) for a name a file cannot carry.
    QString DefaultDataFileName();
    // The save dialog AdatokSave with its filter at `filterIndex` (1 first); the
    // chosen filter's extension is added to a name without one. Empty: cancelled.
    QString AskDataFileName(const QString& title, const QString& name, int filterIndex, const QString& extension);
    // Hook of the general-parameters dialog: the caption of its GroupIdentify.
    QString IdentGroupCaption() const;

    // ---- timeouts
    // Radar frame around a payload.
    QByteArray BuildRadarFrame(QByteArrayView payload);

    // ---- port search (the list is SerialForm's combo box, filled once at start)
    // The system's ports sorted, then those of SIGNDESK_EXTRA_PORTS (';' between names).
    void ListSerialPorts(QStringList& list);
    // Opens the next port of the list that opens and probes it; false at the end of the list.
    bool SearchNextPort();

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
    void ClockDialogTimeSet();                                 // '}' while the clock dialog is open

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

    // ---- dialogs' settings (filters and titles; the dialogs themselves go through the Prompter)
    QString AdatokSaveFilter;
    QString AdatokSaveTitle;
    QString AdatokSaveDefaultExt;
    QString OpenDialogBinFilter;
    QString OpenDialogBinTitle;
    QString OpenDialogDatFilter;
    QString OpenDialogRadarFilter;

    // ---- link and receive
    QByteArray RxBuffer;
    uint32_t RxLength = 0;
    uint32_t TickRxCount = 0;
    uint32_t RadarFrameLength = 0;
    int32_t RxIntervalNormal = 5;
    int32_t RxIntervalSlow = 200;
    // Tick interval while a reply is due: the tick waits in its first read, so
    // the interval only adds to each exchange.
    int32_t RxIntervalAwaiting = 1;
    // Bounds of one tick: the receive buffer and the time it may read.
    static constexpr int RxBufferCap = 64 * 1024;
    static constexpr int TickReadLimitMs = 1000;
    bool BootloaderWaiting = false;
    bool RadarFirmwareMode = false;
    bool GridRedrawOn = false;
    bool ProcessingData = false;
    // Every window exists. A splash shown while they are created lets the timers
    // run; the receive tick and the reply timeout wait until then.
    bool WindowsCreated = false;

    // ---- serial port and port search
    std::unique_ptr<SerialPort> PortHandle;
    QString PortName;
    bool AutoScan = false;
    int32_t AutoSearchTimeout = 0;
    uint8_t PortSearchIndex = 0;
    bool PortSearchActive = false;
    // How long each port of the search has to answer the probe.
    int32_t ProbeTimeoutMs = 8000;

    // ---- identification
    int32_t SignVersionMajor = 0;
    int32_t SignVersionMinor = 0;
    int32_t SignVersionNumber = 0;
    int32_t ParameterisedMask = 0;
    QString FactoryId;
    QString RadarTypeCode, RadarTypeText;
    QString DstCode, DstText;
    QString RadarInputCode, RadarInputText;
    QString DigitCode, DigitConfigText;
    QString FwTypeCode, FwTypeText;
    QString DataCollectorCode, DataCollectorText;
    bool ShortScheduleRows = true;

    // ---- who asked
    bool ParamFormRead = false;
    bool StoreReadByUser = false;
    bool ClockFormOpen = false;
    bool IdentReadByUser = false;
    bool FwServiceRead = false;
    bool FactoryResetPending = false;
    bool ConnectSequence = false;
    bool RadarInfoRequested = false;

    // ---- reply routing
    int32_t CallbackPending = 0;
    int32_t ChainCallbackPending = 0;
    MemoryReadCallback ReadCallback;
    ReplyCallback AckCallback;
    ReplyCallback FailCallback;
    int32_t RadarVarState = RadarVarIdle;
    // Address of the last memory read sent (SendRequest keeps it); -1 once its block
    // has come or timed out. A block of another address is a late reply and is dropped.
    int32_t MemoryReadAddress = -1;

    // ---- downloaded data
    // Records of a radar download as they arrive; once rows are built from them
    // each data row of the table carries its own record (DataTable::Record).
    std::vector<MeasurementRecord> DataRecords;
    // Which reply of a controller-collector download is due; replies of another phase change nothing.
    enum class CollectorDownloadPhase { Idle, Header, Blocks };
    CollectorDownloadPhase CollectorPhase = CollectorDownloadPhase::Idle;
    // Records that blocks announced but did not hold, in the download in hand.
    int32_t CollectorRecordsMissing = 0;
    int32_t RecordWarnings = 0;
    bool UnsavedData = false;
    uint8_t PageRetries = 0;
    uint16_t RadarPage = 0;
    bool AbortDownload = false;
    uint8_t StoringPeriod = 0;
    int32_t RecalculationMethod = 0;
    QString DownloadCaption;
    QString ExportFileName;
    bool ExportConfirmed = false;

    // ---- radar
    int32_t RadarMultiPage = 0;
    int32_t RadarPagesPerRequest = 1;
    int32_t RazovudPages = 0;
    int32_t PendingRadarCommand = 0;
    std::vector<RadarVarItem> RadarVarQueue;
    int32_t RadarVarIndex = 0;
    int32_t RadarVarRetries = 0;
    int32_t RadarVarSetSent = 0;
    QString RadarReplyText;
    bool WarnUnknownRecordFormat = true;
    QString SavedProgressLabel;
    int32_t RadarPageRetries = 0;
    QByteArray RadarFirmwareImage;
    uint8_t RadarBootState = 0;
    int32_t RadarBootPage = 0;

    // ---- controller firmware
    QByteArray FirmwareImage;
    uint32_t FirmwareSize = 0;
    int32_t FirmwarePagesLeft = 0;
    int32_t FirmwareStartPage = 0;
    uint8_t FirmwareTailBytes = 0;
    bool FirmwareUploadActive = false;
    int32_t FirmwareUpdateRequested = 0;
    bool AwaitRestart = false;
    int32_t RestartCountdown = 0;

    // ---- shell: set by the reply to the general-parameter read; from then on the
    // splash leaves the unit the sign reported alone
    bool GeneralParamsReceived = false;

    // ---- settings and texts
    QString Language;
    QString ProductVersion;
    QString ObsoleteVersion;
    std::array<QString, 10> RadarVarDefaults;

    // Texts of the main window that are not control captions, named after their keys.
    QString DateTimeFileFormat, DateConvError, NoValidFilename, NoUseSpecChar, DemoMode;
    QString SaveDialogTitleDfs, SaveDialogTitleTxt, SignNotFoundMsg, SaveDialogTitleXls, Rosszradarfw;
    QString StatusProgress, StatusFinish, StatusTimeout, PopupFinish, PopupTimeout, NoExcel, Opening;
    QString StatusError, BlueReset, BlueResetFailed, CantOpenPort, PortTimeoutError;
    QString FullEraseConfirm, FullEraseOk, RazovudVarSetOk, RazovudVarGetError, CaptionRazovudVarSet;
    QString CaptionRazovudVarGet, FactID, SWverzio, NoSave, SeparatorCSV, SeparatorTXT;
    QString FirmFinish, FirmError, FirmWait;
    QString RadarL, Radar0, Radar1, Radar2, Radar3, Radar4, Radar5, RadarP;
    QString IdoszamL, Idoszam0, Idoszam1, Idoszam2, Idoszam3, Idoszam4, Idoszam5, IdoszamI, IdoszamP;
    QString RadarbemsebL, Radarbemseb0, Radarbemseb1, Radarbemseb2, RadarbemsebP;
    QString ConfigDigitL, ConfigDigit2, ConfigDigit5, ConfigDigit1, ConfigDigitP, ConfigDigit0;
    QString ConfigFWTypeL, ConfigFWTypeR, ConfigFWTypeT, ConfigFWType0, ConfigFWTypeP;
    QString ConfigAdatgyujtL, ConfigAdatgyujtS, ConfigAdatgyujtH, ConfigAdatgyujt0, AgyDivoRedu, AgyKVD;
    QString ResetFactoryConfirm, MemoryReadNotSupported, TimeOffsetNotSupported, FlashConfigNotSupported;
    QString InternalErrorMsg, ObsoleteTavenorMsg;
    QString StrDetector15Min, StrDetectorDaily, StrDetectorAnnual, StrDetectorError;
    QString CaptionKvdParameterInfo, CaptionRadarSysInfo, UnknownRecordFormat, FirmwarePageDownloadError;
    QString MixedRecordUnits, DebuggingRecordUnits, DataRecordError, InvalidDataRecord, RadarSettingsConfirm;
    QString DownloadHeaderError, DownloadRecordsMissing, DownloadInterrupted;

    // Factory defaults.
    QString DefLocID;
    int32_t DefUnit = 0, DefMinInt = 0, DefMaxInt = 0, DefMinSp = 0, DefMaxSp = 0, DefLimit = 0, DefFlash = 0;
    int32_t DefMode = 0, DefSchedule = 0, DefTolerance = 0, DefAuxFlash = 0, DefCosDelta = 0, DefPeriod = 0;
    int32_t DefAlsoHatar = 0, DefStep = 0, DefMag = 0, DefUttol = 0, DefTav = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectHandlers();

    DataTableModel* gridModel_ = nullptr;
};

extern TMainForm* MainForm;

// rizu.ini beside the program.
QString SettingsFilePath();
