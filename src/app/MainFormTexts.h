#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class LangTexts;

// The main window's texts that are not control captions, named after their keys in
// Lang.ini, the file dialogs' filters and titles, and the factory defaults that the
// language file may change.
struct MainFormTexts
{
    // Every text and default from the language file; the dialogs' titles given
    // before are the defaults of their own.
    void Read(const LangTexts& lang);

    QString Language;
    QString ProductVersion;
    QString ObsoleteVersion;
    std::array<QString, 10> RadarVarDefaults;

    // ---- file dialogs (the dialogs themselves go through the Prompter)
    QString AdatokSaveFilter;
    QString AdatokSaveTitle;
    QString OpenDialogBinFilter;
    QString OpenDialogBinTitle;
    QString OpenDialogDatFilter;
    QString OpenDialogRadarFilter;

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
    QString SettingsNotSaved, SettingsNotRead;
    QString FileWriteError, AppendRowsConfirm, OpenDiscardsUnsaved, FileNotRegular, FileTooLarge;
    QString StrDetector15Min, StrDetectorDaily, StrDetectorAnnual, StrDetectorError;
    // Header cells 1 to 20 of the data table as it starts (Grid00..Grid19): the
    // class titles of a sign without detectors before its first download.
    QStringList GridClassTitles;
    QString CaptionKvdParameterInfo, CaptionRadarSysInfo, UnknownRecordFormat, FirmwarePageDownloadError;
    QString MixedRecordUnits, DebuggingRecordUnits, DataRecordError, InvalidDataRecord, RadarSettingsConfirm;
    QString RadarEraseFailed, RazovudVarRefused, EraseNotSent;
    QString DownloadHeaderError, DownloadRecordsMissing, DownloadInterrupted, DownloadAborted;
    // Unsaved rows before a download; row building stopped by the user ("%1 of %2 records, %3 from %4 on").
    QString DownloadReplacesUnsaved, RowProcessingStopped, StatusProcessingStopped;
    // While a long operation holds the line: what runs and how to stop it.
    QString LineBusyConnection, LineBusyDownload, LineBusyControllerFirmware, LineBusyRadarFirmware;
    QString LineBusyRadarVariables, LineBusyMemoryDump, FirmwareUploadCloseConfirm, MemoryDumpAborted;
    // A short exchange awaits its answer: another one would end it.
    QString LineBusyExchange;
    // When the desktop opened neither an export nor the feedback mail: where they are instead.
    QString ExportSavedAs, FeedbackNotOpened;
    // A radar firmware file refused, and why.
    QString RadarFirmwareInvalid, RadarFwCannotRead, RadarFwNotRegular, RadarFwTooLarge, RadarFwNoData;
    QString RadarFwLineTooLong, RadarFwNotRecord, RadarFwBadRecord, RadarFwChecksum, RadarFwBeyondImage;
    // A field typed over that still shows a character of the sign as its code ("%1": the field).
    QString FieldHoldsSignCode;
    // The firmware uploads stopped by the user, and the radar's reset cut by a close.
    QString FirmwareUploadStopConfirm, ControllerUploadStopped, RadarUploadStopped, RadarUploadStoppedAtEntry;
    QString RadarUploadStoppedAtRelease, RadarResetCloseConfirm;
    // The uploads ended by a request the line did not let out (the controller's: "%1" of "%2" pages).
    QString ControllerUploadRefused, RadarUploadRefused;
    // The ends of a firmware upload after FirmError (": time out"), and the radar's.
    QString FirmTimeOut, FirmNegativePageCount, FirmPositivePageCount, FirmNothingSent, RadarBootNotReleased;
    // A controller firmware file refused: from the menu, and when the bootloader asks for one.
    QString FirmFileCannotOpen, FirmFileMissing, FirmBootFileCannotOpen, FirmBootFileNotValid;
    // The status after the radar's information: how it sends its pages.
    QString RazovudMultiPage, RazovudSinglePage;
    // Numbers, data files and the export.
    QString NotAnInteger, CannotCreateDfs, CannotCreateTxt, ExportTempFileError;
    QString DfsLegacyUnsupported, DfsFormatUnsupported;

    // Factory defaults.
    QString DefLocID;
    int32_t DefUnit = 0, DefMinInt = 0, DefMaxInt = 0, DefMinSp = 0, DefMaxSp = 0, DefLimit = 0, DefFlash = 0;
    int32_t DefMode = 0, DefSchedule = 0, DefTolerance = 0, DefAuxFlash = 0, DefCosDelta = 0, DefPeriod = 0;
    int32_t DefAlsoHatar = 0, DefStep = 0, DefMag = 0, DefUttol = 0, DefTav = 0;
};
