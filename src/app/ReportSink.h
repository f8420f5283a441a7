#pragma once

#include <QString>

class DeferredPrompts;
class OperationProgress;
struct MainFormTexts;

// Where a part's words go: the monthly log, the boxes shown after the receive tick,
// the status bar, the "Ready" pop-up and the progress window, in the language's
// texts. The main window implements it; a part holds this, not the window.
class ReportSink
{
public:
    // Appends to the monthly log; text without a final line feed waits for the rest of its line.
    virtual bool WriteLog(const QString& message) = 0;
    // Boxes and questions: queued, shown after the tick one at a time.
    virtual DeferredPrompts& Prompts() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    // The pop-up message for 1500 ms ("Ready" after each completed exchange).
    virtual void ShowInfoPopup(const QString& text) = 0;
    virtual const MainFormTexts& Texts() const = 0;
    // The progress window of the long operations (made after the parts: reach it when used).
    virtual OperationProgress& Progress() = 0;

protected:
    ~ReportSink() = default;
};
