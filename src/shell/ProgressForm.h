#pragma once

#include "app/Form.h"
#include "app/OperationProgress.h"
#include "ui_ProgressForm.h"

#include <QString>

// The progress window of every long operation; the parts reach it only as their
// OperationProgress. A close other than Close() (the user's, or a test's) is an Abort.
class TProgressForm : public TForm, public Ui::TProgressForm, public OperationProgress
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void ButtonAbortClick();
    void FormDeactivate();
    void FormClose();

    // ---- OperationProgress
    void SetLayout(ProgressLayout layout, int barMaximum = 100) override;
    ProgressLayout Layout() const override { return layout_; }
    void ShowTemporaryCaption(const QString& caption) override;
    void Show() override;
    void Close() override;
    int Position() const override;
    void SetPosition(int position) override;
    int Maximum() const override;
    void SetMaximum(int maximum) override;
    QString Label() const override;
    void SetLabel(const QString& text) override;
    void SetPageText(const QString& text) override;
    void ShowPageText() override;
    QString Caption() const override;
    void SetCaption(const QString& caption) override;
    QString Text(ProgressText text) const override;
    void SetAbortable(bool abortable) override;
    void BeginModalWork() override;
    void EndModalWork() override;
    void EndDataProcessing() override;
    void SetAbortHandler(AbortHandler onAbort) override;
    void SetCloseQuery(CloseQuery query) override;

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

private:
    void NotifyAbort();

    ProgressLayout layout_ = ProgressLayout::Search;
    AbortHandler onAbort_;
    CloseQuery closeQuery_;
    // Close() runs: the operation ends itself, no Abort.
    bool closingByOperation_ = false;
};

extern TProgressForm* ProgressForm;
