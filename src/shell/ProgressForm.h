#pragma once

#include "app/Form.h"
#include "ui_ProgressForm.h"

#include <QString>

// What the progress window shows while one kind of work runs. Each layout shows
// some controls and hides others; controls a layout does not name keep their state.
enum class ProgressLayout {
    Search,             // port search (also at creation): LabelSearchDevice, LabelMoment
    RadarDownload,      // DivoRedu download: LabelProgress, bar 0..100, ButtonAbort, PageCaption "0"
    CollectorHeader,    // controller-collector download until its header: LabelProgSearch, ButtonAbort
    CollectorRecords,   // controller-collector records: LabelProgress, bar 0..records, ButtonAbort
    TemporaryInfo,      // a temporary caption in LabelSearchDevice, with LabelMoment
    DataProcessing,     // rows, merges, saving, export: LabelSumm, bar 0..rows
    ControllerFirmware, // controller firmware upload: LabelFirmUpdate, bar 0..pages
    RadarFirmware,      // radar firmware upload: LabelFirmUpdate, bar 0..127 at 0
    RadarErase,         // radar erase: LabelMoment alone
    RestartWait,        // the controller's restart countdown in LabelSearchDevice
    MemoryDump,         // sign memory dump: LabelProgress, bar 0..length at 0, ButtonAbort
};

// The progress window of every long operation. Other code shows it with show(),
// closes it with close() (so that FormClose runs), picks a layout with SetLayout
// and sets its captions and its bar itself.
class TProgressForm : public TForm, public Ui::TProgressForm
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void ButtonAbortClick();
    void FormDeactivate();
    void FormClose();

    // Shows and hides the controls of the layout. barMaximum is the bar's top for
    // the layouts whose top is not fixed (records, rows, pages, dump length); the
    // bar's bottom is always 0.
    void SetLayout(ProgressLayout layout, int barMaximum = 100);

    // The temporary-information layout with a caption of its own; the search
    // caption it replaces is kept in MainForm->SavedProgressLabel.
    void ShowTemporaryCaption(const QString& caption);

    // Texts the other parts put in while they work.
    QString ProgressFormCaption;     // normal window caption
    QString ProgressFormSummCaption; // window caption while intervals are merged
    QString ProgressFormFillCaption; // window caption while rows are built
    QString ProgressFormSaveCaption; // window caption while data is saved or exported
    QString SearchDeviceText;        // start of LabelSearchDevice during a port search
    QString ProgressFwLabel;         // restart countdown: ProgressFwLabel ": " seconds " " ProgressFwUnitLabel
    QString ProgressFwUnitLabel;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

};

extern TProgressForm* ProgressForm;
