/*
 * Drives the shared progress window. FormCreate loads the localised texts and routes Abort and
 * close questions to the main window. SetLayout chooses the visible labels, bar and button for
 * each stage of an operation, and the accessors let the operation move the bar and change texts.
 * Close marks a close as the operation's own, so no abort follows. Any other close first asks the
 * close query and then reports an abort, and during modal work a user's close becomes an abort and
 * is refused.
 */
#include "shell/ProgressForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "data/StatisticsDownload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include <initializer_list>
#include <utility>

TProgressForm::TProgressForm(QWidget* parent)
    : TForm(parent)
{
    setupUi(this);
    setFixedSize(402, 106);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The designed 8-point face: the labels are only 13 pixels high.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    ButtonAbort->setIcon(style()->standardIcon(QStyle::SP_DialogAbortButton));
    // The click is routed through runGuarded, as the event handlers below are.
    connect(ButtonAbort, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonAbortClick(); }); });
}

void TProgressForm::FormCreate()
{
    // Kept above the main window, which is shown after it at start.
    setParent(MainForm, windowFlags());

    const LangTexts lang;
    // The texts kept in fields are handed out later through Text; the labels set here show their
    // text at once.
    ProgressFormCaption = lang.text(QStringLiteral("ProgressFormCaption"), QStringLiteral("Bluetooth Data Transfer"));
    ProgressFormSummCaption = lang.text(QStringLiteral("ProgressFormSummCaption"), QStringLiteral("Data recalculation"));
    ProgressFormFillCaption = lang.text(QStringLiteral("ProgressFormFillCaption"), QStringLiteral("Data processing"));
    ProgressFormSaveCaption = lang.text(QStringLiteral("ProgressFormSaveCaption"), QStringLiteral("Save data"));
    lang.caption(this, QStringLiteral("ProgressFormCaption"));
    lang.caption(LabelProgress, QStringLiteral("LabelProgress"));
    lang.caption(LabelSumm, QStringLiteral("LabelSumm"));
    lang.caption(LabelProgSearch, QStringLiteral("LabelProgSearch"));
    LabelSearchDevice->setText(lang.text(QStringLiteral("LabelSearchDevice"), QStringLiteral("Searching sign...")));
    // Kept apart from the label, because ShowTemporaryCaption and SetLabel overwrite the label's
    // text.
    SearchDeviceText = lang.text(QStringLiteral("LabelSearchDevice"), QStringLiteral("Searching sign..."));
    LabelMoment->setText(lang.text(QStringLiteral("LabelMoment"), QStringLiteral("This may take some moments...")));
    LabelFirmUpdate->setText(lang.text(QStringLiteral("LabelFirmUpdate"), QStringLiteral("Firmware update...")));
    ButtonAbort->setText(lang.text(QStringLiteral("ButtonAbort"), QStringLiteral("Abort")));
    ProgressFwLabel = lang.text(QStringLiteral("ProgressFwLabel"), QStringLiteral("Please wait for the sign to restart"));
    ProgressFwUnitLabel = lang.text(QStringLiteral("ProgressFwUnitLabel"), QStringLiteral("sec"));

    // The main window hands the user's Abort to the operation it concerns.
    SetAbortHandler([] {
        if (MainForm)
            MainForm->ProgressAborted();
    });
    // Without a main window the query answers true, so the window closes without asking.
    SetCloseQuery([] { return !MainForm || MainForm->ProgressCloseQuery(); });
    SetLayout(ProgressLayout::Search);
    // RadarDownload later puts "0" here; clearing it keeps an old page text from reappearing in
    // layouts that show PageCaption.
    PageCaption->clear();
    // Visible from the start: the port search runs only while this window shows.
    show();
}

// Each layout lists the controls it shows and those it hides; a control in neither list keeps its
// visibility. LabelSumm, for example, stays shown after DataProcessing until EndDataProcessing
// hides it, and RestartWait leaves ButtonAbort and PageCaption as they were.
void TProgressForm::SetLayout(ProgressLayout layout, int barMaximum)
{
    using Controls = std::initializer_list<QWidget*>;
    // Hidden first, then shown, so a control listed in both ends up visible.
    const auto apply = [](Controls shown, Controls hidden) {
        for (QWidget* w : hidden)
            w->setVisible(false);
        for (QWidget* w : shown)
            w->setVisible(true);
    };
    // A range of 0..0 would turn the bar into a busy indicator.
    const auto range = [this](int maximum) { ProgressBar->setRange(0, qMax(1, maximum)); };
    layout_ = layout;

    switch (layout) {
    case ProgressLayout::Search:
        apply({LabelSearchDevice, LabelMoment},
              {LabelProgress, ProgressBar, ButtonAbort, LabelProgSearch, LabelFirmUpdate, PageCaption});
        break;
    case ProgressLayout::RadarDownload:
        apply({LabelProgress, ProgressBar, ButtonAbort, PageCaption},
              {LabelProgSearch, LabelSearchDevice, LabelMoment, LabelFirmUpdate});
        range(100);
        // The download bar runs 0..100, and the page counter starts at 0.
        PageCaption->setText(QStringLiteral("0"));
        break;
    case ProgressLayout::CollectorHeader:
        // Abort shows in every layout of an operation that it stops.
        apply({LabelProgSearch, ButtonAbort},
              {LabelProgress, ProgressBar, LabelSearchDevice, LabelMoment, LabelFirmUpdate});
        break;
    case ProgressLayout::CollectorRecords:
        apply({LabelProgress, ProgressBar, ButtonAbort},
              {LabelProgSearch, LabelSearchDevice, LabelMoment, LabelFirmUpdate});
        range(barMaximum);
        break;
    case ProgressLayout::TemporaryInfo:
        apply({LabelSearchDevice, LabelMoment},
              {LabelProgress, ProgressBar, ButtonAbort, LabelProgSearch, LabelFirmUpdate});
        break;
    case ProgressLayout::DataProcessing:
        // ButtonAbort is in neither list here, so it keeps whatever the previous layout gave it.
        apply({LabelSumm, ProgressBar}, {PageCaption, LabelProgress, LabelSearchDevice, LabelMoment});
        range(barMaximum);
        break;
    case ProgressLayout::ControllerFirmware:
        apply({ProgressBar, LabelFirmUpdate},
              {LabelProgress, ButtonAbort, LabelProgSearch, LabelSearchDevice, LabelMoment});
        range(barMaximum);
        // The firmware and dump layouts put the bar back to 0; other layouts keep its last value
        // until FormShow or SetPosition.
        ProgressBar->setValue(0);
        break;
    case ProgressLayout::RadarFirmware:
        apply({ProgressBar, LabelFirmUpdate},
              {LabelProgress, ButtonAbort, LabelProgSearch, LabelSearchDevice, LabelMoment});
        // Fixed at 0..127 whatever barMaximum is passed.
        range(127);
        ProgressBar->setValue(0);
        break;
    case ProgressLayout::RadarErase:
        apply({LabelMoment},
              {LabelProgress, ProgressBar, ButtonAbort, LabelProgSearch, LabelSearchDevice, LabelFirmUpdate, PageCaption});
        range(100);
        break;
    case ProgressLayout::RestartWait:
        apply({LabelSearchDevice}, {LabelProgress, ProgressBar, LabelProgSearch, LabelMoment, LabelFirmUpdate});
        break;
    case ProgressLayout::MemoryDump:
        apply({LabelProgress, ProgressBar, ButtonAbort},
              {LabelProgSearch, LabelSearchDevice, LabelMoment, LabelFirmUpdate});
        range(barMaximum);
        ProgressBar->setValue(0);
        break;
    }
}

void TProgressForm::ShowTemporaryCaption(const QString& caption)
{
    SetLayout(ProgressLayout::TemporaryInfo);
    // The label's current text goes into the statistics state before the caption replaces it.
    MainForm->Statistics().State().SavedProgressLabel = LabelSearchDevice->text();
    LabelSearchDevice->setText(caption);
}

void TProgressForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Only shows requested by the program reset the bar; a spontaneous show from the window
    // system, such as a restore, keeps the current value.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TProgressForm::FormShow()
{
    ProgressBar->setValue(0);
}

void TProgressForm::ButtonAbortClick()
{
    // The window stays; the operation ends through its own path.
    NotifyAbort();
}

void TProgressForm::changeEvent(QEvent* event)
{
    TForm::changeEvent(event);
    // Reacts only when the activation leaves this window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        runGuarded([this] { FormDeactivate(); });
}

void TProgressForm::FormDeactivate()
{
    // A disabled or hidden window does not take the activation back.
    if (!isEnabled() || !isVisible())
        return;
    // Once the activation has moved, take it back from another window of this
    // program, but not from a modal dialog (which blocks this window) nor from
    // another program.
    QTimer::singleShot(0, this, [self = QPointer<TProgressForm>(this)] {
        if (!self || !self->isVisible() || self->isActiveWindow())
            return;
        QWidget* active = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        // A null active window means another program has the activation; a different modal widget
        // would block this window anyway.
        if (!active || (modal && modal != self))
            return;
        self->raise();
        self->activateWindow();
    });
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // While rows are being built this window is the only one taking input:
    // closing it means Abort, and it stays until the work is done.
    if (event->spontaneous() && windowModality() == Qt::ApplicationModal) {
        NotifyAbort();
        event->ignore();
        return;
    }
    // Close() sets this flag, so the operation's own close skips both the query and the abort.
    if (!closingByOperation_) {
        // Stopping a firmware upload is asked first; a failed question keeps it running.
        bool allowed = false;
        runGuarded([&] { allowed = !closeQuery_ || closeQuery_(); });
        if (!allowed) {
            event->ignore();
            return;
        }
        runGuarded([this] { FormClose(); });
    }
    TForm::closeEvent(event);
}

void TProgressForm::FormClose()
{
    // Closed by the user, not by the operation's end: that gives the operation up.
    NotifyAbort();
}

// Does nothing while no handler is set, as before FormCreate.
void TProgressForm::NotifyAbort()
{
    if (onAbort_)
        onAbort_();
}

void TProgressForm::SetAbortHandler(AbortHandler onAbort)
{
    onAbort_ = std::move(onAbort);
}

void TProgressForm::SetCloseQuery(CloseQuery query)
{
    closeQuery_ = std::move(query);
}

void TProgressForm::Show()
{
    show();
}

void TProgressForm::Close()
{
    // close() runs closeEvent synchronously, so the flag covers exactly that one close; clearing
    // it afterwards makes later closes count as the user's again.
    closingByOperation_ = true;
    close();
    closingByOperation_ = false;
}

int TProgressForm::Position() const
{
    return ProgressBar->value();
}

void TProgressForm::SetPosition(int position)
{
    ProgressBar->setValue(position);
}

int TProgressForm::Maximum() const
{
    return ProgressBar->maximum();
}

void TProgressForm::SetMaximum(int maximum)
{
    // Unlike SetLayout, the value is taken as given: a maximum of 0 with the minimum at 0 turns
    // the bar into a busy indicator.
    ProgressBar->setMaximum(maximum);
}

QString TProgressForm::Label() const
{
    return LabelSearchDevice->text();
}

void TProgressForm::SetLabel(const QString& text)
{
    // This is the same label that ShowTemporaryCaption and the Search, TemporaryInfo and
    // RestartWait layouts show.
    LabelSearchDevice->setText(text);
}

void TProgressForm::SetPageText(const QString& text)
{
    PageCaption->setText(text);
}

void TProgressForm::ShowPageText()
{
    // The layout is left alone, so the next SetLayout that lists PageCaption as hidden hides it
    // again.
    PageCaption->setVisible(true);
}

QString TProgressForm::Caption() const
{
    return windowTitle();
}

void TProgressForm::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

QString TProgressForm::Text(ProgressText text) const
{
    switch (text) {
    case ProgressText::Caption:
        return ProgressFormCaption;
    case ProgressText::FillCaption:
        return ProgressFormFillCaption;
    case ProgressText::SummaryCaption:
        return ProgressFormSummCaption;
    case ProgressText::SaveCaption:
        return ProgressFormSaveCaption;
    case ProgressText::SearchDevice:
        return SearchDeviceText;
    case ProgressText::RestartWait:
        return ProgressFwLabel;
    case ProgressText::RestartUnit:
        return ProgressFwUnitLabel;
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return {};
}

void TProgressForm::SetAbortable(bool abortable)
{
    // Holds only until the next SetLayout that lists the button.
    ButtonAbort->setVisible(abortable);
}

void TProgressForm::BeginModalWork()
{
    // The modality of a shown window changes only when it is shown again.
    hide();
    // The caller must show the window again for the application modality to take effect.
    setWindowModality(Qt::ApplicationModal);
}

void TProgressForm::EndModalWork()
{
    // A visible window keeps its modality until it is shown again, but closeEvent reads this
    // property at once, so a user's close is no longer turned into an abort.
    setWindowModality(Qt::NonModal);
}

void TProgressForm::EndDataProcessing()
{
    LabelSumm->setVisible(false);
    // The data-processing stage ends by hiding LabelSumm and returning to the transfer caption.
    setWindowTitle(ProgressFormCaption);
}

void TProgressForm::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close this window: closing it gives up the port search.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key and returning stops it here, so the base handler never sees Escape.
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}
