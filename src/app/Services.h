#pragma once

#include "app/ClockAndLocale.h"

#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWidget;

// Everything the program asks of the desktop goes through here, so tests can
// answer in place of the user.
class Prompter
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    // The button Enter presses. A question whose Yes destroys or loses
    // something (erase, reset, overwrite, quit unsaved) asks for No.
    enum class Default { Yes, No };

    virtual ~Prompter() = default;
    virtual void message(const QString& text, const QString& title = {}, Icon icon = Icon::None) = 0;
    // True for Yes.
    virtual bool askYesNo(const QString& text, const QString& title = {}, Icon icon = Icon::Warning,
                          Default defaultButton = Default::Yes) = 0;
    // Buttons OK and Abort; true for OK.
    virtual bool askOkAbort(const QString& text, const QString& title = {}, Icon icon = Icon::Information) = 0;
    // A save dialog's default suffix: added to a name typed without one, and
    // changed by `typeChange` whenever the user picks another filter (it gets
    // the filter entry picked and answers the suffix from then on).
    struct SaveDialogSuffix
    {
        QString initial;
        std::function<QString(const QString& filter)> typeChange;
    };

    // Empty when the user cancels. `confirmOverwrite` false: the dialog does
    // not ask about an existing file (the caller asks what it will do to it).
    virtual QString openFileName(const QString& title, const QString& directory, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& suggestedPath, const QString& filter,
                                 QString* selectedFilter = nullptr, const SaveDialogSuffix& suffix = {},
                                 bool confirmOverwrite = true) = 0;
    // Opens a URL (mailto:, http:, file:) in the desktop's program for it and
    // tells `opened` once whether a program took it: at once, or later from the
    // event loop when the desktop's opener has ended (never once `context` is gone).
    virtual void openUrl(const QUrl& url, const QObject* context = nullptr,
                         std::function<void(bool opened)> opened = {}) = 0;
};

namespace Services {
Prompter& prompter();

// Replace the prompter (tests); nullptr restores the desktop one. The caller keeps ownership.
void setPrompter(Prompter* prompter);

// A box, question or file dialog of the desktop is open (a native file dialog is no
// modal widget of the application's own).
bool dialogOpen();

// Counts a box or file dialog as open for its lifetime (dialogOpen); every prompter's
// boxes are marked with it.
class OpenDialog
{
public:
    OpenDialog();
    ~OpenDialog();
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;
};
} // namespace Services
