/*
 * Fills the main window's texts and factory defaults from the language file, each key with a
 * program default used when the file has no entry for it. Most texts go through static tables that
 * pair a language key with a pointer to the MainFormTexts member it fills and its default, which
 * the readTexts template walks in table order. A few texts are read one by one because their
 * default is another member read just before, so their order matters. Integer defaults and the
 * radar variables' default values come from tables of their own. FormCreate calls Read once, after
 * the language is known and before the first connection starts.
 */
#include "app/MainFormTexts.h"

#include "app/LangTexts.h"

#include <utility>

namespace {

// One row of a text table: the language key, the member it fills and the text used when the file
// lacks the key.
struct TextMember
{
    // Plain ASCII, turned into a QString with fromLatin1.
    const char* key;
    // A pointer to member, so one table can fill many fields of the same MainFormTexts object.
    QString MainFormTexts::*member;
    // UTF-8, as some defaults carry accented letters that fromLatin1 would turn into two wrong
    // characters each.
    const char* defaultText;
};

// Reads each text into its member, in table order.
template <size_t N>
void readTexts(MainFormTexts& texts, const LangTexts& lang, const TextMember (&table)[N])
{
    // The table size N comes from the array reference, so a table of any length needs no count
    // beside it.
    for (const TextMember& entry : table)
        texts.*entry.member = lang.text(QString::fromLatin1(entry.key), QString::fromUtf8(entry.defaultText));
}

} // namespace

// Many members are read through QString::arg later, so their %1, %2 markers must survive in a
// translation; the defaults here show where each one goes.
void MainFormTexts::Read(const LangTexts& lang)
{
    // Its own current value is the default: a language file without the key leaves the title as it
    // was.
    AdatokSaveTitle = lang.text(QStringLiteral("SaveDialogTitle"), AdatokSaveTitle);
    OpenDialogBinTitle = lang.text(QStringLiteral("OpenDialogTitle"), OpenDialogBinTitle);

    DateTimeFileFormat = lang.text(QStringLiteral("DateTimeFileFormat"), QStringLiteral("yy_MM_dd_HH_mm"));
    DateConvError = lang.text(QStringLiteral("DateConvError"), QStringLiteral("Date conversion error"));
    NoValidFilename =
        lang.text(QStringLiteral("NoValidFilename"),
                  QStringLiteral("The location name is not a valid filename because it contains special characters"));
    NoUseSpecChar = lang.text(QStringLiteral("NoUseSpecChar"), QStringLiteral("Invalid special character: "));
    DemoMode = lang.text(QStringLiteral("DemoMode"), QStringLiteral("Warning, you are switching to DEMO mode!"));
    // Defaults to the save title read two lines above, so it must come after it.
    SaveDialogTitleDfs = lang.text(QStringLiteral("SaveDialogTitleDfs"), AdatokSaveTitle);
    SaveDialogTitleTxt = lang.text(QStringLiteral("SaveDialogTitleTxt"), AdatokSaveTitle);
    SignNotFoundMsg =
        lang.text(QStringLiteral("SignNotFoundMsg"), QStringLiteral("Sign not found. Try searching again."));
    // Its default is the DFS title just read, which itself may be the general save title: without
    // any of the three keys, all three show the general title.
    SaveDialogTitleXls = lang.text(QStringLiteral("SaveDialogTitleXls"), SaveDialogTitleDfs);
    Rosszradarfw = lang.text(QStringLiteral("Rosszradarfw"), QStringLiteral("Incompatible radar firmware found"));

    // The file types' names are the language's, their patterns the program's own.
    const auto fileType = [&lang](const char* key, const char* name, const char* patterns) {
        return lang.text(QString::fromLatin1(key), QString::fromLatin1(name)) + QLatin1Char('|') +
               QString::fromLatin1(patterns);
    };
    const QString csvDfsTxt = fileType("FileTypeCsvDfsTxt", "Csv, dfs and text files", "*.csv;*.txt;*.dfs");
    const QString csv = fileType("FileTypeCsv", "Csv files", "*.csv");
    const QString dfs = fileType("FileTypeDfs", "Dfs files", "*.dfs");
    const QString txt = fileType("FileTypeTxt", "Txt files", "*.txt");
    const QString all = fileType("FileTypeAll", "All files", "*.*");
    // The pairs joined with '|' give name|pattern|name|pattern; with the defaults, the first two
    // fields are "Csv, dfs and text files" and "*.csv;*.txt;*.dfs".
    AdatokSaveFilter = QStringList{csvDfsTxt, csv, dfs, txt, all}.join(QLatin1Char('|'));
    // With the defaults this is "Dfs files|*.dfs|All files|*.*".
    OpenDialogDatFilter = dfs + QLatin1Char('|') + all;

    // Static, so the table is built once however often Read runs; every entry points into
    // MainFormTexts and none at this object.
    static const TextMember statusTexts[] = {
        {"StatusProgress", &MainFormTexts::StatusProgress, "Progress"},
        {"StatusFinish", &MainFormTexts::StatusFinish, "Finish"},
        {"StatusTimeout", &MainFormTexts::StatusTimeout, "Timeout"},
        {"PopupFinish", &MainFormTexts::PopupFinish, "Ready"},
        {"PopupTimeout", &MainFormTexts::PopupTimeout, "Time out"},
        {"NoExcel", &MainFormTexts::NoExcel, "Cannot start the spreadsheet program"},
        {"Opening", &MainFormTexts::Opening, "Opening..."},
        {"StatusError", &MainFormTexts::StatusError, "Error"},
        {"BlueReset", &MainFormTexts::BlueReset, "Bluetooth reset OK"},
        {"BlueResetFailed", &MainFormTexts::BlueResetFailed, "Bluetooth reset not sent: the port is not open."},
        {"CantOpenPort", &MainFormTexts::CantOpenPort, "Cannot open port: "},
        {"PortTimeoutError", &MainFormTexts::PortTimeoutError, "Invalid port timeout value."},
    };
    // Fills the status and pop-up texts, among them PopupFinish, shown after each completed
    // exchange.
    readTexts(*this, lang, statusTexts);

    // The confirmations, the radar and clock labels and the sign's configuration names; the
    // separators are texts too, so a language can change the CSV and TXT field separators.
    static const TextMember messages[] = {
        {"FullEraseConfirm", &MainFormTexts::FullEraseConfirm,
         "Vigyázat! \r\nAz eddig letárolt forgalmi adatok törlődnek!r\n\nBiztos folytatja?"},
        {"FullEraseOk", &MainFormTexts::FullEraseOk, "Memória törölve"},
        {"RazovudVarSetOk", &MainFormTexts::RazovudVarSetOk, "Radar settings reset done."},
        {"RazovudVarGetError", &MainFormTexts::RazovudVarGetError, "Error reading settings."},
        {"CaptionRazovudVarSet", &MainFormTexts::CaptionRazovudVarSet, "Setting variables..."},
        {"CaptionRazovudVarGet", &MainFormTexts::CaptionRazovudVarGet, "Reading variables..."},
        {"FactID", &MainFormTexts::FactID, "Gyártási azonosító:"},
        {"SWverzio", &MainFormTexts::SWverzio, "Sw verzió:"},
        {"NoSave", &MainFormTexts::NoSave, "No saved data"},
        {"SeparatorCSV", &MainFormTexts::SeparatorCSV, ";"},
        {"SeparatorTXT", &MainFormTexts::SeparatorTXT, ", "},
        {"FirmFinish", &MainFormTexts::FirmFinish, "Finish"},
        {"FirmError", &MainFormTexts::FirmError, "Error"},
        {"FirmWait", &MainFormTexts::FirmWait, "Waiting for firmware"},
        {"RadarL", &MainFormTexts::RadarL, "Radar:"},
        {"Radar0", &MainFormTexts::Radar0, "No info"},
        {"Radar1", &MainFormTexts::Radar1, "Radar1"},
        {"Radar2", &MainFormTexts::Radar2, "Radar2"},
        {"Radar3", &MainFormTexts::Radar3, "Radar3"},
        {"Radar4", &MainFormTexts::Radar4, "Radar4"},
        {"Radar5", &MainFormTexts::Radar5, "Radar5"},
        {"RadarP", &MainFormTexts::RadarP, "Parameterised value"},
        {"IdoszamL", &MainFormTexts::IdoszamL, "DST Change:"},
        {"Idoszam0", &MainFormTexts::Idoszam0, "No auto change"},
        {"Idoszam1", &MainFormTexts::Idoszam1, "Central Europe"},
        {"Idoszam2", &MainFormTexts::Idoszam2, "North America"},
        {"Idoszam3", &MainFormTexts::Idoszam3, "Western Europe"},
        {"Idoszam4", &MainFormTexts::Idoszam4, "Eastern Europe"},
        {"Idoszam5", &MainFormTexts::Idoszam5, "Mexico"},
        {"IdoszamI", &MainFormTexts::IdoszamI, "Unknown value"},
        {"IdoszamP", &MainFormTexts::IdoszamP, "Parameterised value"},
        {"RadarbemsebL", &MainFormTexts::RadarbemsebL, "Radar input:"},
        {"Radarbemseb0", &MainFormTexts::Radarbemseb0, "No info"},
        {"Radarbemseb1", &MainFormTexts::Radarbemseb1, "Kmh"},
        {"Radarbemseb2", &MainFormTexts::Radarbemseb2, "Mph"},
        {"RadarbemsebP", &MainFormTexts::RadarbemsebP, "Parameterised"},
        {"ConfigDigitL", &MainFormTexts::ConfigDigitL, "Digit configuration:"},
        {"ConfigDigit2", &MainFormTexts::ConfigDigit2, "2   digits (aux. flash: opposite phase)"},
        {"ConfigDigit5", &MainFormTexts::ConfigDigit5, "2.5 digits (aux. flash: disabled)"},
        {"ConfigDigit1", &MainFormTexts::ConfigDigit1, "2   digits (aux. flash: equiphase)"},
        {"ConfigDigitP", &MainFormTexts::ConfigDigitP, "Parameterised value"},
        {"ConfigDigit0", &MainFormTexts::ConfigDigit0, "Unknown"},
        {"ConfigFWTypeL", &MainFormTexts::ConfigFWTypeL, "Firmware type:"},
        {"ConfigFWTypeR", &MainFormTexts::ConfigFWTypeR, "Release"},
        {"ConfigFWTypeT", &MainFormTexts::ConfigFWTypeT, "Test"},
        {"ConfigFWType0", &MainFormTexts::ConfigFWType0, "Unknown"},
        {"ConfigFWTypeP", &MainFormTexts::ConfigFWTypeP, "Parameterised value"},
        {"ConfigAdatgyujtL", &MainFormTexts::ConfigAdatgyujtL, "Data collection:"},
        {"ConfigAdatgyujtS", &MainFormTexts::ConfigAdatgyujtS, "KVD"},
        {"ConfigAdatgyujtH", &MainFormTexts::ConfigAdatgyujtH, "DivoRedu"},
        {"ConfigAdatgyujt0", &MainFormTexts::ConfigAdatgyujt0, "Unknown"},
        {"AgyDivoRedu", &MainFormTexts::AgyDivoRedu, "DivoRedu"},
        {"AgyKVD", &MainFormTexts::AgyKVD, "KVD"},
    };
    // Each message entry is read in table order; as no entry's default depends on another, the
    // order inside the table does not matter.
    readTexts(*this, lang, messages);

    // The default location name is a text; the numbers after it go through lang.integer, not
    // lang.text.
    DefLocID = lang.text(QStringLiteral("DefLocID"), QStringLiteral("Location"));
    // Each row pairs a key with the int32_t member it fills and its factory default, for example
    // DefLimit 50 and DefFlash 70 when the language file holds neither key.
    const std::pair<const char*, std::pair<int32_t MainFormTexts::*, int>> defaults[] = {
        {"DefUnit", {&MainFormTexts::DefUnit, 0}},         {"DefMinInt", {&MainFormTexts::DefMinInt, 10}},
        {"DefMaxInt", {&MainFormTexts::DefMaxInt, 100}},   {"DefMinSp", {&MainFormTexts::DefMinSp, 10}},
        {"DefMaxSp", {&MainFormTexts::DefMaxSp, 90}},      {"DefLimit", {&MainFormTexts::DefLimit, 50}},
        {"DefFlash", {&MainFormTexts::DefFlash, 70}},      {"DefMode", {&MainFormTexts::DefMode, 12}},
        {"DefSchedule", {&MainFormTexts::DefSchedule, 0}}, {"DefTolerance", {&MainFormTexts::DefTolerance, 2}},
        {"DefAuxFlash", {&MainFormTexts::DefAuxFlash, 0}}, {"DefCosDelta", {&MainFormTexts::DefCosDelta, 100}},
        {"DefPeriod", {&MainFormTexts::DefPeriod, 0}},     {"DefAlsoHatar", {&MainFormTexts::DefAlsoHatar, 10}},
        {"DefStep", {&MainFormTexts::DefStep, 10}},        {"DefMag", {&MainFormTexts::DefMag, 100}},
        {"DefUttol", {&MainFormTexts::DefUttol, 100}},     {"DefTav", {&MainFormTexts::DefTav, 150}},
    };
    // What lang.integer gives for a key whose entry is not a number is up to LangTexts; no range
    // is checked here.
    for (const auto& [key, target] : defaults)
        this->*target.first = lang.integer(QString::fromLatin1(key), target.second);

    // The gates of the service items show these when the sign's firmware lacks the feature.
    static const TextMember furtherMessages[] = {
        {"ResetFactoryConfirm", &MainFormTexts::ResetFactoryConfirm,
         "Visszaállítja a gyári paramétereket? Az eddig letárolt forgalmi adatok nem törlődnek."},
        {"MemoryReadNotSupported", &MainFormTexts::MemoryReadNotSupported, "Memory map not supported."},
        {"TimeOffsetNotSupported", &MainFormTexts::TimeOffsetNotSupported, "Time offset correction not supported."},
        {"FlashConfigNotSupported", &MainFormTexts::FlashConfigNotSupported, ""},
        {"InternalErrorMsg", &MainFormTexts::InternalErrorMsg,
         "Internal application error. Please, report this error to the application developers."},
        {"ObsoleteTavenorMsg", &MainFormTexts::ObsoleteTavenorMsg,
         "The Tavenor application you are using is too old. It is not fully compatible with the firmware in the "
         "sign. Please, upgrade to the latest version."},
    };
    // Reads the firmware gate and internal error texts in table order.
    readTexts(*this, lang, furtherMessages);
    // SettingsNotSaved and SettingsNotRead take the file path as %1 and the error string as %2;
    // LogSettingsNotSaved fills both.
    static const TextMember fileTexts[] = {
        {"SettingsNotSaved", &MainFormTexts::SettingsNotSaved, "The settings could not be saved in %1: %2"},
        {"SettingsNotRead", &MainFormTexts::SettingsNotRead,
         "The settings could not be read from %1, so they were not saved: %2"},
        {"FileWriteError", &MainFormTexts::FileWriteError, "Cannot write %1: %2"},
        {"AppendRowsConfirm", &MainFormTexts::AppendRowsConfirm,
         "%1 already exists. Do you want to add the rows to its end?"},
        {"OpenDiscardsUnsaved", &MainFormTexts::OpenDiscardsUnsaved,
         "The data has not been saved. Open the file anyway?"},
        {"FileNotRegular", &MainFormTexts::FileNotRegular, "%1 is not a regular file."},
        {"FileTooLarge", &MainFormTexts::FileTooLarge, "%1 is larger than %2 bytes and is not read."},
    };
    // Reads the file texts in table order.
    readTexts(*this, lang, fileTexts);
    // Read as an integer and kept as its decimal text, so a non-numeric entry does not end up in
    // the text as it stands; without the key it is "6".
    ObsoleteVersion = QString::number(lang.integer(QStringLiteral("ObsoleteVersion"), 6));
    // The detector names: 15 minutes, daily, annual and the error text.
    static const TextMember detectorTexts[] = {
        {"StrDetector15Min", &MainFormTexts::StrDetector15Min, "15 min"},
        {"StrDetectorDaily", &MainFormTexts::StrDetectorDaily, "Daily"},
        {"StrDetectorAnnual", &MainFormTexts::StrDetectorAnnual, "Annual"},
        {"StrDetectorError", &MainFormTexts::StrDetectorError, "Error"},
    };
    // Reads the detector names in table order.
    readTexts(*this, lang, detectorTexts);

    // The texts of the record checks and of the download's endings, shown when a reply cannot be
    // used as it came.
    static const TextMember recordTexts[] = {
        {"CaptionKvdParameterInfo", &MainFormTexts::CaptionKvdParameterInfo,
         "Controller card parameter information..."},
        {"CaptionRadarSysInfo", &MainFormTexts::CaptionRadarSysInfo, "Radar system information..."},
        {"UnknownRecordFormat", &MainFormTexts::UnknownRecordFormat, "Unknown radar record format"},
        {"FirmwarePageDownloadError", &MainFormTexts::FirmwarePageDownloadError,
         "Error downloading radar firmware: page not accepted"},
        {"MixedRecordUnits", &MainFormTexts::MixedRecordUnits, "Record unit error"},
        {"DebuggingRecordUnits", &MainFormTexts::DebuggingRecordUnits, "Debugging record units found, skipped."},
        {"DataRecordError", &MainFormTexts::DataRecordError, "Data record error"},
        {"InvalidDataRecord", &MainFormTexts::InvalidDataRecord, "Invalid data records found, skipped."},
        {"DownloadHeaderError", &MainFormTexts::DownloadHeaderError,
         "The sign's data header was incomplete. Nothing was downloaded; try again."},
        {"DownloadInterrupted", &MainFormTexts::DownloadInterrupted,
         "The sign stopped answering during the download. The rows received so far are kept."},
        {"DownloadRecordsMissing", &MainFormTexts::DownloadRecordsMissing,
         "Some records the sign announced did not arrive, so its data was not erased. Download again."},
        {"RadarSettingsConfirm", &MainFormTexts::RadarSettingsConfirm,
         "Warning! Do not reset radar settings unless instructed to by technical support.\n\nDo you want to "
         "continue?"},
        {"RadarEraseFailed", &MainFormTexts::RadarEraseFailed,
         "The radar reported an error: its memory was not erased."},
        {"RazovudVarRefused", &MainFormTexts::RazovudVarRefused, "The radar refused these variables:"},
        {"EraseNotSent", &MainFormTexts::EraseNotSent,
         "The sign's memory was not erased: a new connection began before the erase could be sent."},
    };
    // Reads the record and download texts in table order.
    readTexts(*this, lang, recordTexts);

    // The LineBusy texts are what a refused menu item or button shows, one for each kind of
    // operation that can hold the line.
    static const TextMember lineTexts[] = {
        {"DownloadAborted", &MainFormTexts::DownloadAborted,
         "The download was stopped. The rows received so far are kept; they are not saved yet."},
        {"DownloadReplacesUnsaved", &MainFormTexts::DownloadReplacesUnsaved,
         "The rows in the table have not been saved. A new download replaces them with the sign's data, and the "
         "rows now in the table are lost. Download anyway?"},
        {"RowProcessingStopped", &MainFormTexts::RowProcessingStopped,
         "Data processing was stopped. The table holds the rows of %1 of the %2 records received; the %3 records "
         "from %4 on are not in the table. The rows are not saved yet."},
        {"StatusProcessingStopped", &MainFormTexts::StatusProcessingStopped, "Processing stopped"},
        {"LineBusyConnection", &MainFormTexts::LineBusyConnection,
         "The program is connecting to the sign. Wait until the connection has ended, then try again."},
        {"LineBusyDownload", &MainFormTexts::LineBusyDownload,
         "A data download is running. Wait for its end, or stop it with Abort in its progress window: the rows "
         "received so far are kept."},
        {"LineBusyControllerFirmware", &MainFormTexts::LineBusyControllerFirmware,
         "The sign's firmware is being uploaded. Wait for its end: stopping it may leave the sign without working "
         "firmware."},
        {"LineBusyRadarFirmware", &MainFormTexts::LineBusyRadarFirmware,
         "The radar's firmware is being uploaded. Wait for its end: stopping it may leave the radar without working "
         "firmware."},
        {"LineBusyRadarVariables", &MainFormTexts::LineBusyRadarVariables,
         "The radar's variables are being read or reset. Wait for the end, then try again."},
        {"LineBusyMemoryDump", &MainFormTexts::LineBusyMemoryDump,
         "The sign's memory is being dumped. Wait for its end, or stop it with Stop dump in the memory map window or "
         "Abort in its progress window."},
        {"LineBusyExchange", &MainFormTexts::LineBusyExchange,
         "The sign has not answered the last request yet. Wait for its answer, then try again."},
        {"FirmwareUploadCloseConfirm", &MainFormTexts::FirmwareUploadCloseConfirm,
         "A firmware upload is running. If the program ends now, the sign may be left without working firmware. "
         "Exit anyway?"},
        {"MemoryDumpAborted", &MainFormTexts::MemoryDumpAborted,
         "The dump was stopped."},
    };
    // Reads the line texts in table order.
    readTexts(*this, lang, lineTexts);

    // Each takes one %1: the saved file's name, or the address the feedback goes to.
    static const TextMember openerTexts[] = {
        {"ExportSavedAs", &MainFormTexts::ExportSavedAs, "The exported file is saved as %1"},
        {"FeedbackNotOpened", &MainFormTexts::FeedbackNotOpened,
         "No mail program could be started. Please send your feedback to %1"},
    };
    // Reads the opener texts in table order.
    readTexts(*this, lang, openerTexts);

    // The reasons a radar firmware file is refused; the line texts take the line number as %1.
    static const TextMember radarFirmwareTexts[] = {
        {"RadarFirmwareInvalid", &MainFormTexts::RadarFirmwareInvalid, "%1 is not a valid radar firmware file."},
        {"RadarFwCannotRead", &MainFormTexts::RadarFwCannotRead, "The file cannot be read."},
        {"RadarFwNotRegular", &MainFormTexts::RadarFwNotRegular, "It is not a regular file."},
        {"RadarFwTooLarge", &MainFormTexts::RadarFwTooLarge,
         "It is larger than %1 bytes; no radar firmware is that large."},
        {"RadarFwNoData", &MainFormTexts::RadarFwNoData, "It holds no firmware data."},
        {"RadarFwLineTooLong", &MainFormTexts::RadarFwLineTooLong, "Line %1 is too long."},
        {"RadarFwNotRecord", &MainFormTexts::RadarFwNotRecord,
         "Line %1 is not a firmware record: the file is damaged or is no radar firmware."},
        {"RadarFwBadRecord", &MainFormTexts::RadarFwBadRecord, "Line %1 is a damaged firmware record."},
        {"RadarFwChecksum", &MainFormTexts::RadarFwChecksum,
         "The checksum of line %1 is wrong: the file is damaged."},
        {"RadarFwBeyondImage", &MainFormTexts::RadarFwBeyondImage,
         "Line %1 would write beyond the radar's 64 KiB memory."},
    };
    // Reads the radar firmware texts in table order.
    readTexts(*this, lang, radarFirmwareTexts);
    // The text may hold a double quote, escaped inside the C++ literal; the language file's own
    // quoting is up to LangTexts.
    static const TextMember signTexts[] = {
        {"FieldHoldsSignCode", &MainFormTexts::FieldHoldsSignCode,
         "The field \"%1\" still holds a character from the sign shown as its code, such as [0x0D]. A code is "
         "never written to the sign as text: type the field again, or read the sign again."},
    };
    // Reads the sign text in table order.
    readTexts(*this, lang, signTexts);
    // The questions and reports of a stopped or refused upload; the controller texts take the
    // pages sent as %1 and the total as %2.
    static const TextMember stopTexts[] = {
        {"FirmwareUploadStopConfirm", &MainFormTexts::FirmwareUploadStopConfirm,
         "A firmware upload is running. If it is stopped now, the sign may be left without working firmware. "
         "Stop the upload?"},
        {"ControllerUploadStopped", &MainFormTexts::ControllerUploadStopped,
         "The firmware upload was stopped after %1 of %2 pages. The sign's controller stays in its bootloader "
         "without working firmware. The next connection or firmware update finds it there and uploads a firmware."},
        {"ControllerUploadRefused", &MainFormTexts::ControllerUploadRefused,
         "The firmware upload ended after %1 of %2 pages: the line was not free for its next record. The sign's "
         "controller stays in its bootloader without working firmware. The next connection or firmware update finds "
         "it there and uploads a firmware."},
        {"RadarUploadStopped", &MainFormTexts::RadarUploadStopped,
         "The radar firmware upload was stopped after %1 of %2 pages. The radar stays in its bootloader without "
         "working firmware: upload its firmware again."},
        {"RadarUploadStoppedAtEntry", &MainFormTexts::RadarUploadStoppedAtEntry,
         "The radar firmware upload was stopped before the radar's bootloader answered. No page was written; the "
         "radar may be waiting in its bootloader: upload its firmware again."},
        {"RadarUploadStoppedAtRelease", &MainFormTexts::RadarUploadStoppedAtRelease,
         "The radar firmware upload was stopped after every page was written, before the radar confirmed that it "
         "left its bootloader. If the radar does not answer, upload its firmware again."},
        {"RadarUploadRefused", &MainFormTexts::RadarUploadRefused,
         "The radar firmware upload ended: the line was not free for its next request. The radar may be waiting in "
         "its bootloader without working firmware: upload its firmware again."},
        {"RadarResetCloseConfirm", &MainFormTexts::RadarResetCloseConfirm,
         "The radar's settings are being reset. If the program ends now, some of them keep their old values. "
         "Exit anyway?"},
    };
    // Reads the stop and upload texts in table order.
    readTexts(*this, lang, stopTexts);
    // Each firmware error follows FirmError.
    static const TextMember firmwareEndTexts[] = {
        {"FirmTimeOut", &MainFormTexts::FirmTimeOut, ": time out"},
        {"FirmNegativePageCount", &MainFormTexts::FirmNegativePageCount, ": negative page count"},
        {"FirmPositivePageCount", &MainFormTexts::FirmPositivePageCount, ": positive page count"},
        {"FirmNothingSent", &MainFormTexts::FirmNothingSent, ": no firmware sent"},
        {"RadarBootNotReleased", &MainFormTexts::RadarBootNotReleased, "Radar bootloader failed to release."},
        {"FirmFileCannotOpen", &MainFormTexts::FirmFileCannotOpen, "Error opening file"},
        {"FirmFileMissing", &MainFormTexts::FirmFileMissing, "The file is missing"},
        {"FirmBootFileCannotOpen", &MainFormTexts::FirmBootFileCannotOpen, "Error opening firmware file."},
        {"FirmBootFileNotValid", &MainFormTexts::FirmBootFileNotValid, "The selected firmware file is not valid."},
        {"RazovudMultiPage", &MainFormTexts::RazovudMultiPage, "OK (Razovud Multipage)"},
        {"RazovudSinglePage", &MainFormTexts::RazovudSinglePage, "OK (Razovud Single Page)"},
    };
    // Reads the firmware end texts in table order.
    readTexts(*this, lang, firmwareEndTexts);
    // The errors of reading and writing data files; NotAnInteger takes the refused text as %1.
    static const TextMember dataTexts[] = {
        {"NotAnInteger", &MainFormTexts::NotAnInteger, "'%1' is not a valid integer value"},
        {"CannotCreateDfs", &MainFormTexts::CannotCreateDfs, "Cannot create DFS file."},
        {"CannotCreateTxt", &MainFormTexts::CannotCreateTxt, "Cannot create text file."},
        {"ExportTempFileError", &MainFormTexts::ExportTempFileError, "Can't create the temp file!"},
        {"DfsLegacyUnsupported", &MainFormTexts::DfsLegacyUnsupported, "Unsupported legacy .DFS file format."},
        {"DfsFormatUnsupported", &MainFormTexts::DfsFormatUnsupported,
         "Cannot load file: Unsupported .DFS file format."},
    };
    // Reads the data file texts in table order.
    readTexts(*this, lang, dataTexts);

    // Each radar variable's name is its own language key; the value text read for it fills the
    // same place in RadarVarDefaults.
    const std::pair<const char*, const char*> radarVariables[] = {
        {"HI", "199"}, {"LO", "5"},  {"SP", "199"}, {"SF", "1"},  {"ST", "99"},
        {"UN", "1"},   {"BN", "15"}, {"RS", "44"},  {"RA", "33"}, {"MO", "6"},
    };
    // The index walks RadarVarDefaults and this table side by side, so the two must keep the same
    // order.
    for (size_t i = 0; i < RadarVarDefaults.size(); ++i)
        RadarVarDefaults[i] =
            lang.text(QString::fromLatin1(radarVariables[i].first), QString::fromLatin1(radarVariables[i].second));
}
