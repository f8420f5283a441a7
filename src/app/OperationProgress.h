#pragma once

#include <QString>

#include <functional>

// What the progress window shows while one kind of work runs. Each layout shows
// some controls and hides others; controls a layout does not name keep their state.
enum class ProgressLayout {
    Search,             // port search (also at creation): the label and the wait line
    RadarDownload,      // DivoRedu download: progress caption, bar 0..100, Abort, page text "0"
    CollectorHeader,    // controller-collector download until its header, Abort
    CollectorRecords,   // controller-collector records: progress caption, bar 0..records, Abort
    TemporaryInfo,      // a temporary caption in the label, with the wait line
    DataProcessing,     // rows, merges, saving, export: bar 0..rows
    ControllerFirmware, // controller firmware upload: bar 0..pages
    RadarFirmware,      // radar firmware upload: bar 0..127 at 0
    RadarErase,         // radar erase: the wait line alone
    RestartWait,        // the controller's restart countdown in the label
    MemoryDump,         // sign memory dump: bar 0..length at 0, Abort
};

// The texts of the progress window the parts put in while they work.
enum class ProgressText {
    Caption,        // the normal window caption
    FillCaption,    // while rows are built
    SummaryCaption, // while intervals are merged
    SaveCaption,    // while data is saved or exported
    SearchDevice,   // the start of the label during a port search
    RestartWait,    // the restart countdown: RestartWait ": " seconds " " RestartUnit
    RestartUnit,
};

// How the parts report the progress of a long operation and hear the user's
// Abort. The progress window implements it; the parts never reach the window.
class OperationProgress
{
public:
    // The Abort button, or the window closed by the user (not by Close()).
    using AbortHandler = std::function<void()>;
    // Asked before the user's close ends anything; false keeps the window and its operation.
    using CloseQuery = std::function<bool()>;

    virtual ~OperationProgress() = default;

    // Shows and hides the controls of the layout. barMaximum is the bar's top for
    // the layouts whose top is not fixed (records, rows, pages, dump length); the
    // bar's bottom is always 0.
    virtual void SetLayout(ProgressLayout layout, int barMaximum = 100) = 0;
    // The layout set last: who showed the window last (a temporary caption is TemporaryInfo).
    virtual ProgressLayout Layout() const = 0;
    // The temporary-information layout with a text of its own; the label it replaces
    // is kept in the download state's SavedProgressLabel.
    virtual void ShowTemporaryCaption(const QString& caption) = 0;
    // Shows the window (the bar at 0 when it was hidden); Close hides it as the
    // operation's own end, which no Abort follows.
    virtual void Show() = 0;
    virtual void Close() = 0;

    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Maximum() const = 0;
    virtual void SetMaximum(int maximum) = 0;
    // The line under the caption: the device searched, a temporary caption, the countdown.
    virtual QString Label() const = 0;
    virtual void SetLabel(const QString& text) = 0;
    // The page counter of a download; an empty text clears it.
    virtual void SetPageText(const QString& text) = 0;
    virtual void ShowPageText() = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual QString Text(ProgressText text) const = 0;
    virtual void SetAbortable(bool abortable) = 0;

    // Work during which the window alone takes the user's input; closing it then
    // means Abort, and it stays until EndModalWork.
    virtual void BeginModalWork() = 0;
    virtual void EndModalWork() = 0;
    // The data-processing layout's caption and label go back to the normal ones.
    virtual void EndDataProcessing() = 0;

    // Who hears the user's Abort.
    virtual void SetAbortHandler(AbortHandler onAbort) = 0;
    // Who answers whether the user's close may end the operation.
    virtual void SetCloseQuery(CloseQuery query) = 0;
};
