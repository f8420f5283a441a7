// Creation and close of the main window: settings, texts and the first connection.
#include "app/MainForm.h"
#include "link/ControllerLink.h"

#include "app/Application.h"
#include "app/LangTexts.h"
#include "app/MainFormTexts.h"
#include "app/PickerFormats.h"
#include "app/ProgramFolder.h"
#include "app/QtLanguage.h"
#include "app/Services.h"
#include "app/StartupFormats.h"
#include "app/WinIniFile.h"
#include "app/WindowGeometry.h"
#include "data/DataTableModel.h"
#include "data/StatisticsDownload.h"
#include "data/StatisticsGrid.h"
#include "link/ConnectionState.h"
#include "link/RadarPages.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "service/FirmwareUploadState.h"
#include "service/RadarUnitLink.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

#include <algorithm>

namespace {

// Section names of rizu.ini, shared by FormCreate, which reads them, and FormClose, which writes
// them.
const QString SectionSerial = QStringLiteral("Serial");
const QString SectionForm = QStringLiteral("Form");
const QString SectionStatus = QStringLiteral("Status");

// Used when the file has no AutoSearchTimeout or holds zero or less there.
constexpr int DefaultAutoSearchTimeout = 4000;

// Exit status of a start refused for want of the language file.
constexpr int ExitNoLanguageFile = 2;

} // namespace

// Each call builds the path afresh; every read and write of the settings opens the file by this
// path.
QString SettingsFilePath()
{
    return ProgramFolder::file(QStringLiteral("rizu.ini"));
}

// Takes the WinIniFile that failed, so its state and error string describe that one attempt.
QString TMainForm::LogSettingsNotSaved(const WinIniFile& settings)
{
    // A file that could not be read is not written over: say so, not that the disk refused.
    const QString text = (settings.readFailed() ? Texts().SettingsNotRead : Texts().SettingsNotSaved)
                             .arg(QDir::toNativeSeparators(SettingsFilePath()), settings.errorString());
    // The CR LF ends the log line: without a final line feed WriteLog would keep the text waiting
    // for the rest of its line.
    WriteLog(text + QStringLiteral("\r\n"));
    return text;
}

// Opens the file for this one key, so a failure here leaves earlier keys as the file already holds
// them.
void TMainForm::SaveSetting(const QString& section, const QString& key, const QString& value)
{
    WinIniFile settings(SettingsFilePath());
    if (!settings.writeString(section, key, value))
        Prompts().message(LogSettingsNotSaved(settings));
}

// The steps run in this order: settings before the language check, texts before the first
// connection, and the receive timer last, once the state it uses has been reset.
void TMainForm::FormCreate()
{
    // 1. Menu items.
    MenuTimeOffset->setVisible(false);
    SzervizMenu->menuAction()->setVisible(true);
    MenuGyari->setVisible(false);
    MenuFWParams->setVisible(false);
    MenuOpenData->setVisible(false);
    MenuRazovudSetVar->setVisible(false);
    // Stays off until a firmware update turns it on.
    FwUpdateTimer.setEnabled(false);

    // 2. Settings.
    {
        WinIniFile settings(SettingsFilePath());
        // With AutoScan on, the port is searched for and no stored port name is read.
        Connection().AutoScan = settings.readBool(SectionSerial, QStringLiteral("AutoScan"), true);
        if (!Connection().AutoScan)
            Connection().PortName =
                settings.readString(SectionSerial, QStringLiteral("Port"), QStringLiteral("COM2:115200,8,N,1"));
        // In milliseconds, as the check below treats it.
        Connection().AutoSearchTimeout =
            settings.readInteger(SectionSerial, QStringLiteral("AutoSearchTimeout"), DefaultAutoSearchTimeout);
        // A timer of 0 ms or less would never expire and the search would stall.
        if (Connection().AutoSearchTimeout <= 0)
            Connection().AutoSearchTimeout = DefaultAutoSearchTimeout;
        // Without the keys the window opens at 0,0 with 775 by 570.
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
        // Moved and resized with the fitted rectangle, never with the raw numbers from the file.
        move(geometry.topLeft());
        resize(geometry.size());
        if (settings.readBool(SectionForm, QStringLiteral("InitMax"), false))
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~Qt::WindowMaximized);
        // 26 columns: the date, the 20 class columns and the five summary columns set up in step
        // 7.
        gridModel_->SetColCount(26);
        // Only 0 and 1 are kept; any other stored number gives 0.
        Statistics().State().RecalculationMethod = settings.readInteger(SectionStatus, QStringLiteral("RecalculationMethod"), 0);
        if (Statistics().State().RecalculationMethod < 0 || Statistics().State().RecalculationMethod > 1)
            Statistics().State().RecalculationMethod = 0;
        // The radar sends at most this many pages to one request, and the
        // frame scanner is sized for a reply of that many.
        const int32_t pages = settings.readInteger(SectionStatus, QStringLiteral("RazovudPages"), 5);
        // For example 0 pages gives 1, and a number above the maximum gives the maximum; either
        // one is logged below.
        Statistics().State().RazovudPages = std::clamp(pages, 1, RadarMaxPagesPerRequest);
        // The log gets a line only when the stored number was changed.
        if (Statistics().State().RazovudPages != pages)
            WriteLog(QStringLiteral("RazovudPages=%1 is outside 1 to %2: %3 used.\r\n")
                         .arg(pages)
                         .arg(RadarMaxPagesPerRequest)
                         .arg(Statistics().State().RazovudPages));
        CheckBoxDelete->setChecked(settings.readBool(SectionStatus, QStringLiteral("CheckBoxDelete"), false));
        MenuAutoTime->setChecked(settings.readBool(SectionStatus, QStringLiteral("AutoTime"), false));
        // The menu item shows the AutoScan setting just read.
        MenuPortSearch->setChecked(Connection().AutoScan);
    }

    // 3. No language file, no program.
    if (!LangTexts::fileExists()) {
        // The language file is not there, so the message comes in both languages from the program
        // itself.
        Services::prompter().message(
            QStringLiteral("A Lang.ini nyelvi fájl nem található. A program most kilép.") + QStringLiteral("\n\n") +
            QStringLiteral("The Lang.ini language file cannot be found. The program now exits."));
        // Nothing after this runs: no texts are read, no connection starts and the receive timer
        // stays off.
        Application::Terminate(ExitNoLanguageFile);
        return;
    }

    // 4.-6. Language, version, titles.
    const LangTexts lang;
    // The language that QtLanguage::install uses.
    Texts().Language = lang.language();
    // Before the other windows exist, so that their Qt parts are translated too.
    QtLanguage::install(Texts().Language, this);
    // Its result is not checked; the title below adds whatever ProductVersion holds.
    ReadProductVersion();
    Application::SetTitle(lang.text(QStringLiteral("AppTitle"), Application::Title()));
    // For example, "Tavenor" followed by a space and the product version when the file has no
    // MainFormCaption.
    setWindowTitle(lang.text(QStringLiteral("MainFormCaption"), QStringLiteral("Tavenor")) + QLatin1Char(' ') +
                   Texts().ProductVersion);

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
    // Each key is the item's language-file entry; the item keeps its text when the file lacks the
    // key, as lang.caption is called without a default.
    for (const auto& [key, item] : menuCaptions)
        lang.caption(item, QString::fromLatin1(key));
    // Set with its own default, unlike the items above.
    MenuFWParams->setText(lang.text(QStringLiteral("MenuFWParams"), QStringLiteral("Firmware parameters...")));

    // Reads every text member before the labels and the grid that use them.
    Texts().Read(lang);
    // The caption gets ":" after it.
    lang.caption(LabelIdentLabel, QStringLiteral("LabelIdent"), QStringLiteral(":"));
    lang.caption(CheckBoxDelete, QStringLiteral("CheckBoxDelete"));
    // Replaced in step 10 by the user's locale formats.
    DatePicker->setDisplayFormat(lang.text(QStringLiteral("DateFormat"), QStringLiteral("yyyy MMMd")));
    TimePicker->setDisplayFormat(lang.text(QStringLiteral("TimeFormat"), QStringLiteral("HH:mm")));

    // The keys and defaults are built side by side; index n of one belongs to index n of the
    // other.
    QStringList headerKeys = {QStringLiteral("GridDate")};
    QStringList headerDefaults = {QStringLiteral("Date")};
    for (int i = 0; i < 20; ++i) {
        // Two digits: class 4 gets the key Grid04 and the default header 04.
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        headerKeys.append(QStringLiteral("Grid") + number);
        headerDefaults.append(number);
    }
    headerKeys << QStringLiteral("GridSum") << QStringLiteral("GridAwg") << QStringLiteral("Grid85%Awg")
               << QStringLiteral("GridMaxSpeed") << QStringLiteral("GridMinSpeed");
    headerDefaults << QStringLiteral("sum") << QStringLiteral("atlag") << QStringLiteral("85%") << QStringLiteral("Max")
                   << QStringLiteral("Min");
    Texts().GridClassTitles.clear();
    // Row 0 of the grid holds the headers, one for each of the 26 columns.
    for (int col = 0; col < headerKeys.size(); ++col) {
        const QString title = lang.text(headerKeys[col], headerDefaults[col]);
        gridModel_->SetCell(col, 0, title);
        // Columns 1 to 20 are the classes, so GridClassTitles holds 20 titles.
        if (col >= 1 && col <= 20)
            Texts().GridClassTitles.append(title);
    }
    AdatokGrid->setAccessibleName(lang.text(QStringLiteral("AdatokGridName"), QStringLiteral("Forgalmi adatok")));

    lang.caption(StoreGroup, QStringLiteral("StoreGroup"));
    lang.caption(LabelStPeriod, QStringLiteral("LabelStPeriod"), QStringLiteral(":"));
    lang.caption(LabelStAlsoH, QStringLiteral("LabelStAlsoH"), QStringLiteral(":"));
    lang.caption(LabelStLepcso, QStringLiteral("LabelStLepcso"), QStringLiteral(":"));

    lang.caption(LabelDatumtol, QStringLiteral("LabelDatumtolDwnld"));
    lang.caption(ButtonDownload, QStringLiteral("ButtonDownload"));
    lang.caption(Button1, QStringLiteral("Button1"));

    // Empty until a data collection shows its progress.
    LabelAdatgyujt->setText(QString());
    Statistics().State().SavedProgressLabel.clear();

    // 8. The first connection.
    Connector().StartConnection();

    // 9.
    AdatokGrid->horizontalHeader()->resizeSection(0, 110);
    GridView().FitGridColumns();
    // The receive buffer starts empty before the receive timer runs.
    Connection().RxLength = 0;

    // 10. Picker formats from the user's locale.
    PickerFormats::useLocaleDate(DatePicker);
    PickerFormats::useLocaleTime(TimePicker);

    // 11. Start of the download period.
    const QDateTime now = Services::clock().now();
    // The UTC year is passed beside the local time.
    const QDateTime start = StartupFormats::downloadPeriodStart(now, now.toUTC().date().year());
    const QDate earliest(1970, 1, 1);
    // The earliest date the pickers accept is 1 January 1970.
    DatePicker->setMinimumDate(earliest);
    DatePicker->setDate(start.date());
    // TimePicker is a date-time edit too, so its date gets the same minimum.
    TimePicker->setMinimumDate(earliest);
    // The wall clock as it reads: the time edit keeps UTC and would convert a local time.
    TimePicker->setTime(start.time());

    // 12. State.
    Statistics().State().UnsavedData = false;
    Link().Exchange().FactoryResetPending = false;
    Firmware().reset();
    Statistics().State().AbortDownload = false;
    Link().Exchange().RadarInfoRequested = false;
    Link().Exchange().FwServiceRead = false;
    Link().Exchange().StoreReadByUser = false;
    Connection().ClockFormOpen = false;
    Statistics().State().RadarMultiPage = 0;
    Statistics().State().RadarPagesPerRequest = 1;
    ParancsTimer.setEnabled(false);
    // Cleared before RadarUnit's state is reset as a whole.
    RadarUnit().State().PendingRadarCommand = 0;
    RadarUnit().State().reset();
    Statistics().State().ProcessingData = false;
    Statistics().State().WarnUnknownRecordFormat = true;

    // 13. The application's activation redraws the grid (connected in the constructor).

    // 14.-16.
    WriteLog(QStringLiteral("Program start.\r\n"));
    // Name and pattern pairs separated by '|', as the other dialog filters are.
    Texts().OpenDialogBinFilter = QStringLiteral("Bin (*.bin)|*.BIN|* (*.*)|*.*");
    Texts().OpenDialogRadarFilter = QStringLiteral("Frm (*.frm)|*.FRM|* (*.*)|*.*");
    // 50 ms instead of the design 5 ms; enabling it last starts the receive tick only once
    // everything above is set.
    RxTimer.setInterval(50);
    RxTimer.setEnabled(true);
}

// Writes only the window's geometry and the checked settings; Port, AutoSearchTimeout and
// RazovudPages are read at start but not written here.
void TMainForm::FormClose()
{
    // One WinIniFile for every key; each write reads the file afresh.
    WinIniFile settings(SettingsFilePath());
    const bool maximised = isMaximized();
    // Each write reads the file afresh; after the first failure the rest would fail alike.
    bool saved = true;
    // saved && skips every write after the first one that fails, so a failure gives one message,
    // not one per key.
    const auto writeInteger = [&](const QString& section, const QString& key, int value) {
        saved = saved && settings.writeInteger(section, key, value);
    };
    // A maximised window keeps the position and size last saved, so it returns to them when it is
    // no longer maximised.
    if (!maximised) {
        // Top is the y coordinate and Left the x one, as FormCreate reads them.
        writeInteger(SectionForm, QStringLiteral("Top"), y());
        writeInteger(SectionForm, QStringLiteral("Left"), x());
        writeInteger(SectionForm, QStringLiteral("Width"), width());
        writeInteger(SectionForm, QStringLiteral("Height"), height());
    }
    writeInteger(SectionForm, QStringLiteral("InitMax"), maximised ? 1 : 0);
    // The menu item's state is saved, which FormCreate reads back as AutoScan.
    writeInteger(SectionSerial, QStringLiteral("AutoScan"), MenuPortSearch->isChecked() ? 1 : 0);
    writeInteger(SectionStatus, QStringLiteral("CheckBoxDelete"), CheckBoxDelete->isChecked() ? 1 : 0);
    writeInteger(SectionStatus, QStringLiteral("AutoTime"), MenuAutoTime->isChecked() ? 1 : 0);
    writeInteger(SectionStatus, QStringLiteral("RecalculationMethod"), Statistics().State().RecalculationMethod);
    // At exit the box is shown at once: no event loop is left to show a queued one.
    if (!saved)
        Services::prompter().message(LogSettingsNotSaved(settings), {}, Prompter::Icon::Error);

    // The port closes and the exit is logged after the settings box, whether or not the settings
    // were saved.
    CloseSerialPort(Connection().PortHandle);
    WriteLog(QStringLiteral("Program exit.\r\n"));
}
