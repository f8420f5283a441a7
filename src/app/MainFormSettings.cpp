// Creation and close of the main window: settings, texts and the first connection.
#include "app/MainForm.h"

#include "app/Application.h"
#include "app/LangTexts.h"
#include "app/PickerFormats.h"
#include "app/ProgramFolder.h"
#include "app/QtLanguage.h"
#include "app/Services.h"
#include "app/StartupFormats.h"
#include "app/WinIniFile.h"
#include "app/WindowGeometry.h"
#include "data/DataTableModel.h"
#include "link/RadarPages.h"
#include "link/SerialPort.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

#include <algorithm>

namespace {

const QString SectionSerial = QStringLiteral("Serial");
const QString SectionForm = QStringLiteral("Form");
const QString SectionStatus = QStringLiteral("Status");

constexpr int DefaultAutoSearchTimeout = 4000;

// Exit status of a start refused for want of the language file.
constexpr int ExitNoLanguageFile = 2;

struct TextMember
{
    const char* key;
    QString TMainForm::*member;
    const char* defaultText;
};

// Reads each text into its member, in table order.
template <size_t N>
void readTexts(TMainForm* form, const LangTexts& lang, const TextMember (&table)[N])
{
    for (const TextMember& entry : table)
        form->*entry.member = lang.text(QString::fromLatin1(entry.key), QString::fromUtf8(entry.defaultText));
}

} // namespace

QString SettingsFilePath()
{
    return ProgramFolder::file(QStringLiteral("rizu.ini"));
}

void TMainForm::FormCreate()
{
    // 1. Menu items.
    MenuTimeOffset->setVisible(false);
    SzervizMenu->menuAction()->setVisible(true);
    MenuGyari->setVisible(false);
    MenuFWParams->setVisible(false);
    MenuOpenData->setVisible(false);
    MenuRazovudSetVar->setVisible(false);
    FwUpdateTimer.setEnabled(false);

    // 2. Settings.
    {
        WinIniFile settings(SettingsFilePath());
        AutoScan = settings.readBool(SectionSerial, QStringLiteral("AutoScan"), true);
        if (!AutoScan)
            PortName = settings.readString(SectionSerial, QStringLiteral("Port"), QStringLiteral("COM2:115200,8,N,1"));
        AutoSearchTimeout =
            settings.readInteger(SectionSerial, QStringLiteral("AutoSearchTimeout"), DefaultAutoSearchTimeout);
        // A timer of 0 ms or less would never expire and the search would stall.
        if (AutoSearchTimeout <= 0)
            AutoSearchTimeout = DefaultAutoSearchTimeout;
        const int top = settings.readInteger(SectionForm, QStringLiteral("Top"), 0);
        const int left = settings.readInteger(SectionForm, QStringLiteral("Left"), 0);
        const int width = settings.readInteger(SectionForm, QStringLiteral("Width"), 775);
        const int height = settings.readInteger(SectionForm, QStringLiteral("Height"), 570);
        // A size from the file as it stands could crash the start or eat memory, every start again.
        const QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect geometry =
            WindowGeometry::clamped(left, top, width, height, screen ? screen->availableGeometry() : QRect());
        move(geometry.topLeft());
        resize(geometry.size());
        if (settings.readBool(SectionForm, QStringLiteral("InitMax"), false))
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~Qt::WindowMaximized);
        gridModel_->SetColCount(26);
        RecalculationMethod = settings.readInteger(SectionStatus, QStringLiteral("RecalculationMethod"), 0);
        if (RecalculationMethod < 0 || RecalculationMethod > 1)
            RecalculationMethod = 0;
        // The radar sends at most this many pages to one request, and the
        // frame scanner is sized for a reply of that many.
        const int32_t pages = settings.readInteger(SectionStatus, QStringLiteral("RazovudPages"), 5);
        RazovudPages = std::clamp(pages, 1, RadarMaxPagesPerRequest);
        if (RazovudPages != pages)
            WriteLog(QStringLiteral("RazovudPages=%1 is outside 1 to %2: %3 used.\r\n")
                         .arg(pages)
                         .arg(RadarMaxPagesPerRequest)
                         .arg(RazovudPages));
        CheckBoxDelete->setChecked(settings.readBool(SectionStatus, QStringLiteral("CheckBoxDelete"), false));
        MenuAutoTime->setChecked(settings.readBool(SectionStatus, QStringLiteral("AutoTime"), false));
        MenuPortSearch->setChecked(AutoScan);
    }

    // 3. No language file, no program.
    if (!LangTexts::fileExists()) {
        Services::prompter().message(
            QStringLiteral("A Lang.ini nyelvi fájl nem található. A program most kilép.") + QStringLiteral("\n\n") +
            QStringLiteral("The Lang.ini language file cannot be found. The program now exits."));
        Application::Terminate(ExitNoLanguageFile);
        return;
    }

    // 4.-6. Language, version, titles.
    const LangTexts lang;
    Language = lang.language();
    // Before the other windows exist, so that their Qt parts are translated too.
    QtLanguage::install(Language, this);
    ReadProductVersion();
    Application::SetTitle(lang.text(QStringLiteral("AppTitle"), Application::Title()));
    setWindowTitle(lang.text(QStringLiteral("MainFormCaption"), QStringLiteral("Tavenor")) + QLatin1Char(' ') +
                   ProductVersion);

    // 7. Texts, in the order of the language file's groups.
    const std::pair<const char*, QAction*> menuCaptions[] = {
        {"FileMenu", FileMenu->menuAction()},
        {"EditMenu", EditMenu->menuAction()},
        {"TableMenu", TablaMenu->menuAction()},
        {"GrafikonokMenu", GrafikonokMenu->menuAction()},
        {"RadarMenu", RadarMenu->menuAction()},
        {"AboutMenu", AboutMenu->menuAction()},
        {"MenuAbout", MenuAbout},
        {"MenuFeedback", MenuFeedback},
        {"MenuLines", MenuLines},
        {"MenuOpenData", MenuOpenData},
        {"MenuSum", MenuSum},
        {"MenuCommon", MenuCommon},
        {"MenuStoring", MenuStoring},
        {"MenuBluetooth", MenuBluetooth},
        {"MenuTime", MenuTime},
        {"MenuAutoTime", MenuAutoTime},
        {"MenuPortSearch", MenuPortSearch},
        {"MenuModem", MenuModem},
        {"MenuDataRecalc", MenuDataRecalc},
        {"MenuBlueReset", MenuBlueReset},
        {"MenuFlashConfig", MenuKimenetek},
        {"MenuMemoryMap", MenuMemoriaTerkep},
        {"MenuTimeOffset", MenuTimeOffset},
        {"MenuSerial", MenuSerial},
        {"MenuSerialMan", MenuSerialMan},
        {"MenuSerialSearch", MenuSerialSearch},
        {"MenuFirmUpdate", MenuFirmUpdate},
        {"MenuErase", MenuErase},
        {"MenuIdentRead", MenuIdentRead},
        {"MenuRazovudRead", MenuRazovudRead},
        {"MenuRazovudFirmware", MenuRazovudFirmware},
        {"MenuRazovudRadarSettings", MenuRazovudRadarSettings},
        {"MenuRazovudRadarSettingsRead", MenuRazovudRadarSettingsRead},
        {"MenuRazovudSetVar", MenuRazovudSetVar},
        {"MenuExportData", MenuExportData},
        {"MenuSavedataTXT", MenuSavedataTXT},
        {"MenuSavedata", MenuSavedata},
        {"MenuExit", MenuExit},
        {"SzervizMenu", SzervizMenu->menuAction()},
        {"MenuAlap", MenuAlap},
        {"MenuGyari", MenuGyari},
    };
    for (const auto& [key, item] : menuCaptions)
        lang.caption(item, QString::fromLatin1(key));
    MenuFWParams->setText(lang.text(QStringLiteral("MenuFWParams"), QStringLiteral("Firmware parameters...")));

    AdatokSaveTitle = lang.text(QStringLiteral("SaveDialogTitle"), AdatokSaveTitle);
    OpenDialogBinTitle = lang.text(QStringLiteral("OpenDialogTitle"), OpenDialogBinTitle);
    lang.caption(LabelIdentLabel, QStringLiteral("LabelIdent"), QStringLiteral(":"));
    lang.caption(CheckBoxDelete, QStringLiteral("CheckBoxDelete"));
    DatePicker->setDisplayFormat(lang.text(QStringLiteral("DateFormat"), QStringLiteral("yyyy MMMd")));
    TimePicker->setDisplayFormat(lang.text(QStringLiteral("TimeFormat"), QStringLiteral("HH:mm")));

    DateTimeFileFormat = lang.text(QStringLiteral("DateTimeFileFormat"), QStringLiteral("yy_MM_dd_HH_mm"));
    DateConvError = lang.text(QStringLiteral("DateConvError"), QStringLiteral("Date conversion error"));
    NoValidFilename = lang.text(
        QStringLiteral("NoValidFilename"),
        QStringLiteral("The location name is not a valid filename because it contains special characters"));
    NoUseSpecChar = lang.text(QStringLiteral("NoUseSpecChar"), QStringLiteral("Invalid special character: "));
    DemoMode = lang.text(QStringLiteral("DemoMode"), QStringLiteral("Warning, you are switching to DEMO mode!"));
    SaveDialogTitleDfs = lang.text(QStringLiteral("SaveDialogTitleDfs"), AdatokSaveTitle);
    SaveDialogTitleTxt = lang.text(QStringLiteral("SaveDialogTitleTxt"), AdatokSaveTitle);
    SignNotFoundMsg =
        lang.text(QStringLiteral("SignNotFoundMsg"), QStringLiteral("Sign not found. Try searching again."));
    SaveDialogTitleXls = lang.text(QStringLiteral("SaveDialogTitleXls"), SaveDialogTitleDfs);
    Rosszradarfw = lang.text(QStringLiteral("Rosszradarfw"), QStringLiteral("Incompatible radar firmware found"));

    QStringList headerKeys = {QStringLiteral("GridDate")};
    QStringList headerDefaults = {QStringLiteral("Date")};
    for (int i = 0; i < 20; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        headerKeys.append(QStringLiteral("Grid") + number);
        headerDefaults.append(number);
    }
    headerKeys << QStringLiteral("GridSum") << QStringLiteral("GridAwg") << QStringLiteral("Grid85%Awg")
               << QStringLiteral("GridMaxSpeed") << QStringLiteral("GridMinSpeed");
    headerDefaults << QStringLiteral("sum") << QStringLiteral("atlag") << QStringLiteral("85%") << QStringLiteral("Max")
                   << QStringLiteral("Min");
    for (int col = 0; col < headerKeys.size(); ++col)
        gridModel_->SetCell(col, 0, lang.text(headerKeys[col], headerDefaults[col]));

    lang.caption(StoreGroup, QStringLiteral("StoreGroup"));
    lang.caption(LabelStPeriod, QStringLiteral("LabelStPeriod"), QStringLiteral(":"));
    lang.caption(LabelStAlsoH, QStringLiteral("LabelStAlsoH"), QStringLiteral(":"));
    lang.caption(LabelStLepcso, QStringLiteral("LabelStLepcso"), QStringLiteral(":"));

    static const TextMember statusTexts[] = {
        {"StatusProgress", &TMainForm::StatusProgress, "Progress"},
        {"StatusFinish", &TMainForm::StatusFinish, "Finish"},
        {"StatusTimeout", &TMainForm::StatusTimeout, "Timeout"},
        {"PopupFinish", &TMainForm::PopupFinish, "Ready"},
        {"PopupTimeout", &TMainForm::PopupTimeout, "Time out"},
        {"NoExcel", &TMainForm::NoExcel, "Cannot start the spreadsheet program"},
        {"Opening", &TMainForm::Opening, "Opening..."},
        {"StatusError", &TMainForm::StatusError, "Error"},
        {"BlueReset", &TMainForm::BlueReset, "Bluetooth reset OK"},
        {"BlueResetFailed", &TMainForm::BlueResetFailed, "Bluetooth reset not sent: the port is not open."},
        {"CantOpenPort", &TMainForm::CantOpenPort, "Cannot open port: "},
        {"PortTimeoutError", &TMainForm::PortTimeoutError, "Invalid port timeout value."},
    };
    readTexts(this, lang, statusTexts);

    lang.caption(LabelDatumtol, QStringLiteral("LabelDatumtolDwnld"));
    lang.caption(ButtonDownload, QStringLiteral("ButtonDownload"));
    lang.caption(Button1, QStringLiteral("Button1"));

    static const TextMember messages[] = {
        {"FullEraseConfirm", &TMainForm::FullEraseConfirm,
         "Vigyázat! \r\nAz eddig letárolt forgalmi adatok törlődnek!r\n\nBiztos folytatja?"},
        {"FullEraseOk", &TMainForm::FullEraseOk, "Memória törölve"},
        {"RazovudVarSetOk", &TMainForm::RazovudVarSetOk, "Radar settings reset done."},
        {"RazovudVarGetError", &TMainForm::RazovudVarGetError, "Error reading settings."},
        {"CaptionRazovudVarSet", &TMainForm::CaptionRazovudVarSet, "Setting variables..."},
        {"CaptionRazovudVarGet", &TMainForm::CaptionRazovudVarGet, "Reading variables..."},
        {"FactID", &TMainForm::FactID, "Gyártási azonosító:"},
        {"SWverzio", &TMainForm::SWverzio, "Sw verzió:"},
        {"NoSave", &TMainForm::NoSave, "No saved data"},
        {"SeparatorCSV", &TMainForm::SeparatorCSV, ";"},
        {"SeparatorTXT", &TMainForm::SeparatorTXT, ", "},
        {"FirmFinish", &TMainForm::FirmFinish, "Finish"},
        {"FirmError", &TMainForm::FirmError, "Error"},
        {"FirmWait", &TMainForm::FirmWait, "Waiting for firmware"},
        {"RadarL", &TMainForm::RadarL, "Radar:"},
        {"Radar0", &TMainForm::Radar0, "No info"},
        {"Radar1", &TMainForm::Radar1, "Radar1"},
        {"Radar2", &TMainForm::Radar2, "Radar2"},
        {"Radar3", &TMainForm::Radar3, "Radar3"},
        {"Radar4", &TMainForm::Radar4, "Radar4"},
        {"Radar5", &TMainForm::Radar5, "Radar5"},
        {"RadarP", &TMainForm::RadarP, "Parameterised value"},
        {"IdoszamL", &TMainForm::IdoszamL, "DST Change:"},
        {"Idoszam0", &TMainForm::Idoszam0, "No auto change"},
        {"Idoszam1", &TMainForm::Idoszam1, "Central Europe"},
        {"Idoszam2", &TMainForm::Idoszam2, "North America"},
        {"Idoszam3", &TMainForm::Idoszam3, "Western Europe"},
        {"Idoszam4", &TMainForm::Idoszam4, "Eastern Europe"},
        {"Idoszam5", &TMainForm::Idoszam5, "Mexico"},
        {"IdoszamI", &TMainForm::IdoszamI, "Unknown value"},
        {"IdoszamP", &TMainForm::IdoszamP, "Parameterised value"},
        {"RadarbemsebL", &TMainForm::RadarbemsebL, "Radar input:"},
        {"Radarbemseb0", &TMainForm::Radarbemseb0, "No info"},
        {"Radarbemseb1", &TMainForm::Radarbemseb1, "Kmh"},
        {"Radarbemseb2", &TMainForm::Radarbemseb2, "Mph"},
        {"RadarbemsebP", &TMainForm::RadarbemsebP, "Parameterised"},
        {"ConfigDigitL", &TMainForm::ConfigDigitL, "Digit configuration:"},
        {"ConfigDigit2", &TMainForm::ConfigDigit2, "2   digits (aux. flash: opposite phase)"},
        {"ConfigDigit5", &TMainForm::ConfigDigit5, "2.5 digits (aux. flash: disabled)"},
        {"ConfigDigit1", &TMainForm::ConfigDigit1, "2   digits (aux. flash: equiphase)"},
        {"ConfigDigitP", &TMainForm::ConfigDigitP, "Parameterised value"},
        {"ConfigDigit0", &TMainForm::ConfigDigit0, "Unknown"},
        {"ConfigFWTypeL", &TMainForm::ConfigFWTypeL, "Firmware type:"},
        {"ConfigFWTypeR", &TMainForm::ConfigFWTypeR, "Release"},
        {"ConfigFWTypeT", &TMainForm::ConfigFWTypeT, "Test"},
        {"ConfigFWType0", &TMainForm::ConfigFWType0, "Unknown"},
        {"ConfigFWTypeP", &TMainForm::ConfigFWTypeP, "Parameterised value"},
        {"ConfigAdatgyujtL", &TMainForm::ConfigAdatgyujtL, "Data collection:"},
        {"ConfigAdatgyujtS", &TMainForm::ConfigAdatgyujtS, "KVD"},
        {"ConfigAdatgyujtH", &TMainForm::ConfigAdatgyujtH, "DivoRedu"},
        {"ConfigAdatgyujt0", &TMainForm::ConfigAdatgyujt0, "Unknown"},
        {"AgyDivoRedu", &TMainForm::AgyDivoRedu, "DivoRedu"},
        {"AgyKVD", &TMainForm::AgyKVD, "KVD"},
    };
    readTexts(this, lang, messages);
    LabelAdatgyujt->setText(QString());

    DefLocID = lang.text(QStringLiteral("DefLocID"), QStringLiteral("Location"));
    const std::pair<const char*, std::pair<int32_t TMainForm::*, int>> defaults[] = {
        {"DefUnit", {&TMainForm::DefUnit, 0}},         {"DefMinInt", {&TMainForm::DefMinInt, 10}},
        {"DefMaxInt", {&TMainForm::DefMaxInt, 100}},   {"DefMinSp", {&TMainForm::DefMinSp, 10}},
        {"DefMaxSp", {&TMainForm::DefMaxSp, 90}},      {"DefLimit", {&TMainForm::DefLimit, 50}},
        {"DefFlash", {&TMainForm::DefFlash, 70}},      {"DefMode", {&TMainForm::DefMode, 12}},
        {"DefSchedule", {&TMainForm::DefSchedule, 0}}, {"DefTolerance", {&TMainForm::DefTolerance, 2}},
        {"DefAuxFlash", {&TMainForm::DefAuxFlash, 0}}, {"DefCosDelta", {&TMainForm::DefCosDelta, 100}},
        {"DefPeriod", {&TMainForm::DefPeriod, 0}},     {"DefAlsoHatar", {&TMainForm::DefAlsoHatar, 10}},
        {"DefStep", {&TMainForm::DefStep, 10}},        {"DefMag", {&TMainForm::DefMag, 100}},
        {"DefUttol", {&TMainForm::DefUttol, 100}},     {"DefTav", {&TMainForm::DefTav, 150}},
    };
    for (const auto& [key, target] : defaults)
        this->*target.first = lang.integer(QString::fromLatin1(key), target.second);

    static const TextMember furtherMessages[] = {
        {"ResetFactoryConfirm", &TMainForm::ResetFactoryConfirm,
         "Visszaállítja a gyári paramétereket? Az eddig letárolt forgalmi adatok nem törlődnek."},
        {"MemoryReadNotSupported", &TMainForm::MemoryReadNotSupported, "Memory map not supported."},
        {"TimeOffsetNotSupported", &TMainForm::TimeOffsetNotSupported, "Time offset correction not supported."},
        {"FlashConfigNotSupported", &TMainForm::FlashConfigNotSupported, ""},
        {"InternalErrorMsg", &TMainForm::InternalErrorMsg,
         "Internal application error. Please, report this error to the application developers."},
        {"ObsoleteTavenorMsg", &TMainForm::ObsoleteTavenorMsg,
         "The Tavenor application you are using is too old. It is not fully compatible with the firmware in the "
         "sign. Please, upgrade to the latest version."},
    };
    readTexts(this, lang, furtherMessages);
    static const TextMember fileTexts[] = {
        {"SettingsNotSaved", &TMainForm::SettingsNotSaved, "The settings could not be saved in %1: %2"},
        {"FileWriteError", &TMainForm::FileWriteError, "Cannot write %1: %2"},
        {"AppendRowsConfirm", &TMainForm::AppendRowsConfirm,
         "%1 already exists. Do you want to add the rows to its end?"},
        {"OpenDiscardsUnsaved", &TMainForm::OpenDiscardsUnsaved,
         "The data has not been saved. Open the file anyway?"},
        {"FileNotRegular", &TMainForm::FileNotRegular, "%1 is not a regular file."},
        {"FileTooLarge", &TMainForm::FileTooLarge, "%1 is larger than %2 bytes and is not read."},
    };
    readTexts(this, lang, fileTexts);
    ObsoleteVersion = QString::number(lang.integer(QStringLiteral("ObsoleteVersion"), 6));
    static const TextMember detectorTexts[] = {
        {"StrDetector15Min", &TMainForm::StrDetector15Min, "15 min"},
        {"StrDetectorDaily", &TMainForm::StrDetectorDaily, "Daily"},
        {"StrDetectorAnnual", &TMainForm::StrDetectorAnnual, "Annual"},
        {"StrDetectorError", &TMainForm::StrDetectorError, "Error"},
    };
    readTexts(this, lang, detectorTexts);
    SavedProgressLabel.clear();

    static const TextMember recordTexts[] = {
        {"CaptionKvdParameterInfo", &TMainForm::CaptionKvdParameterInfo, "Controller card parameter information..."},
        {"CaptionRadarSysInfo", &TMainForm::CaptionRadarSysInfo, "Radar system information..."},
        {"UnknownRecordFormat", &TMainForm::UnknownRecordFormat, "Unknown radar record format"},
        {"FirmwarePageDownloadError", &TMainForm::FirmwarePageDownloadError,
         "Error downloading radar firmware: page not accepted"},
        {"MixedRecordUnits", &TMainForm::MixedRecordUnits, "Record unit error"},
        {"DebuggingRecordUnits", &TMainForm::DebuggingRecordUnits, "Debugging record units found, skipped."},
        {"DataRecordError", &TMainForm::DataRecordError, "Data record error"},
        {"InvalidDataRecord", &TMainForm::InvalidDataRecord, "Invalid data records found, skipped."},
        {"DownloadHeaderError", &TMainForm::DownloadHeaderError,
         "The sign's data header was incomplete. Nothing was downloaded; try again."},
        {"DownloadInterrupted", &TMainForm::DownloadInterrupted,
         "The sign stopped answering during the download. The rows received so far are kept."},
        {"DownloadRecordsMissing", &TMainForm::DownloadRecordsMissing,
         "Some records the sign announced did not arrive, so its data was not erased. Download again."},
        {"RadarSettingsConfirm", &TMainForm::RadarSettingsConfirm,
         "Warning! Do not reset radar settings unless instructed to by technical support.\n\nDo you want to "
         "continue?"},
        {"RadarEraseFailed", &TMainForm::RadarEraseFailed, "The radar reported an error: its memory was not erased."},
        {"RazovudVarRefused", &TMainForm::RazovudVarRefused, "The radar refused these variables:"},
    };
    readTexts(this, lang, recordTexts);

    const std::pair<const char*, const char*> radarVariables[] = {
        {"HI", "199"}, {"LO", "5"}, {"SP", "199"}, {"SF", "1"}, {"ST", "99"},
        {"UN", "1"},   {"BN", "15"}, {"RS", "44"}, {"RA", "33"}, {"MO", "6"},
    };
    for (size_t i = 0; i < RadarVarDefaults.size(); ++i)
        RadarVarDefaults[i] =
            lang.text(QString::fromLatin1(radarVariables[i].first), QString::fromLatin1(radarVariables[i].second));

    // 8. The first connection.
    StartConnection();

    // 9.
    AdatokGrid->horizontalHeader()->resizeSection(0, 110);
    FitGridColumns();
    RxLength = 0;

    // 10. Picker formats from the user's locale.
    PickerFormats::useLocaleDate(DatePicker);
    PickerFormats::useLocaleTime(TimePicker);

    // 11. Start of the download period.
    const QDateTime now = Services::clock().now();
    const QDateTime start = StartupFormats::downloadPeriodStart(now, now.toUTC().date().year());
    const QDate earliest(1970, 1, 1);
    DatePicker->setMinimumDate(earliest);
    DatePicker->setDate(start.date());
    TimePicker->setMinimumDate(earliest);
    // The wall clock as it reads: the time edit keeps UTC and would convert a local time.
    TimePicker->setTime(start.time());

    // 12. State.
    UnsavedData = false;
    Exchange.FactoryResetPending = false;
    FirmwareUploadActive = false;
    Exchange.AbortDownload = false;
    Exchange.RadarInfoRequested = false;
    Exchange.FwServiceRead = false;
    Exchange.StoreReadByUser = false;
    ClockFormOpen = false;
    RadarMultiPage = 0;
    RadarPagesPerRequest = 1;
    ParancsTimer.setEnabled(false);
    Exchange.PendingRadarCommand = 0;
    RadarVarState = RadarVarIdle;
    RadarVarIndex = 0;
    RadarVarRetries = 0;
    RadarVarSetSent = 0;
    AwaitRestart = false;
    ProcessingData = false;
    WarnUnknownRecordFormat = true;

    // 13. The application's activation redraws the grid (connected in the constructor).

    // 14.-16.
    WriteLog(QStringLiteral("Program start.\r\n"));
    OpenDialogBinFilter = QStringLiteral("Bin (*.bin)|*.BIN|* (*.*)|*.*");
    OpenDialogRadarFilter = QStringLiteral("Frm (*.frm)|*.FRM|* (*.*)|*.*");
    RxTimer.setInterval(50);
    RxTimer.setEnabled(true);
}

void TMainForm::FormClose()
{
    WinIniFile settings(SettingsFilePath());
    const bool maximised = isMaximized();
    // Each write reads the file afresh; after the first failure the rest would fail alike.
    bool saved = true;
    const auto writeInteger = [&](const QString& section, const QString& key, int value) {
        saved = saved && settings.writeInteger(section, key, value);
    };
    if (!maximised) {
        writeInteger(SectionForm, QStringLiteral("Top"), y());
        writeInteger(SectionForm, QStringLiteral("Left"), x());
        writeInteger(SectionForm, QStringLiteral("Width"), width());
        writeInteger(SectionForm, QStringLiteral("Height"), height());
    }
    writeInteger(SectionForm, QStringLiteral("InitMax"), maximised ? 1 : 0);
    writeInteger(SectionSerial, QStringLiteral("AutoScan"), MenuPortSearch->isChecked() ? 1 : 0);
    writeInteger(SectionStatus, QStringLiteral("CheckBoxDelete"), CheckBoxDelete->isChecked() ? 1 : 0);
    writeInteger(SectionStatus, QStringLiteral("AutoTime"), MenuAutoTime->isChecked() ? 1 : 0);
    writeInteger(SectionStatus, QStringLiteral("RecalculationMethod"), RecalculationMethod);
    if (!saved) {
        const QString text = SettingsNotSaved.arg(QDir::toNativeSeparators(SettingsFilePath()), settings.errorString());
        WriteLog(text + QStringLiteral("\r\n"));
        Services::prompter().message(text, {}, Prompter::Icon::Error);
    }

    CloseSerialPort(PortHandle);
    WriteLog(QStringLiteral("Program exit.\r\n"));
}
