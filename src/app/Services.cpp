/*
 * Supplies the desktop answer to every Prompter request (message boxes, yes/no and OK/Abort
 * questions, open and save file dialogs, and URL opening) and holds the process-wide slot that
 * Services::prompter() reads. Each box or dialog gets dialogParent() as its owner and runs inside
 * an OpenDialog, which raises a shared counter for its lifetime, so dialogOpen() is true exactly
 * while one of them is executing. setPrompter swaps the slot, and a null argument falls back to
 * the built-in desktop prompter, so prompter() always dereferences a live object.
 */
#include "app/Services.h"

#include "app/DesktopOpener.h"
#include "app/DialogPlacement.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <utility>

namespace {

// Owned by a window of the program, so that it is placed on the main window
// (DialogPlacement) and, where the desktop draws it, kept above the program.
QWidget* dialogParent()
{
    return DialogPlacement::dialogParent();
}

// A nesting count rather than a flag: a dialog opened from inside another keeps dialogOpen() true
// until the outer one has closed as well.
int openDialogs = 0;

using Services::OpenDialog;

class DesktopPrompter final : public Prompter
{
public:
    void message(const QString& text, const QString& title, Icon icon) override
    {
        // An empty title falls back to the application name, so the box never shows a blank
        // caption.
        QMessageBox box(toQt(icon), title.isEmpty() ? QApplication::applicationName() : title, text,
                        QMessageBox::Ok, dialogParent());
        // Made after the box and before exec(), so the count covers only the modal run; the
        // destructor lowers it however the function returns.
        const OpenDialog open;
        box.exec();
    }

    bool askYesNo(const QString& text, const QString& title, Icon icon, Default defaultButton) override
    {
        QMessageBox box(toQt(icon), title.isEmpty() ? QApplication::applicationName() : title, text,
                        QMessageBox::Yes | QMessageBox::No, dialogParent());
        box.setDefaultButton(defaultButton == Default::No ? QMessageBox::No : QMessageBox::Yes);
        // Escape always answers No, whatever the default, so dismissing the box counts as a
        // refusal and returns false.
        box.setEscapeButton(QMessageBox::No);
        const OpenDialog open;
        return box.exec() == QMessageBox::Yes;
    }

    bool askOkAbort(const QString& text, const QString& title, Icon icon) override
    {
        QMessageBox box(toQt(icon), title.isEmpty() ? QApplication::applicationName() : title, text,
                        QMessageBox::Ok | QMessageBox::Abort, dialogParent());
        const OpenDialog open;
        // Abort, and any other way out of the box, gives something other than Ok and therefore
        // returns false.
        return box.exec() == QMessageBox::Ok;
    }

    QString openFileName(const QString& title, const QString& directory, const QString& filter) override
    {
        const OpenDialog open;
        return QFileDialog::getOpenFileName(dialogParent(), title, directory, filter);
    }

    QString saveFileName(const QString& title, const QString& suggestedPath, const QString& filter,
                         QString* selectedFilter, const SaveDialogSuffix& suffix, bool confirmOverwrite) override
    {
        // An object of its own rather than the static call: only it tells when the filter changes.
        QFileDialog dialog(dialogParent(), title, suggestedPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The option is the inverse of the parameter: confirmOverwrite true clears
        // DontConfirmOverwrite, so the dialog itself asks.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
        // Only a non-empty stored filter is preselected; otherwise the dialog starts on its own
        // first filter.
        if (selectedFilter && !selectedFilter->isEmpty())
            dialog.selectNameFilter(*selectedFilter);
        dialog.setDefaultSuffix(suffix.initial);
        if (suffix.typeChange) {
            // The lambda captures the dialog and the suffix by reference; the connection belongs
            // to the dialog and ends with it at the end of this function.
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&](const QString& picked) { dialog.setDefaultSuffix(suffix.typeChange(picked)); });
        }
        const OpenDialog open;
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // Written only on accept; after a cancel the caller's string keeps what it passed in.
        if (selectedFilter)
            *selectedFilter = dialog.selectedNameFilter();
        // value(0) gives an empty string when nothing was selected, the same result as a cancel.
        return dialog.selectedFiles().value(0);
    }

    void openUrl(const QUrl& url, const QObject* context, std::function<void(bool opened)> opened) override
    {
        OpenWithDesktop(url, context, std::move(opened));
    }

private:
    // Icon::None, and any value no case matches, falls through to NoIcon.
    static QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Information: return QMessageBox::Information;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Error: return QMessageBox::Critical;
        case Icon::Question: return QMessageBox::Question;
        case Icon::None: break;
        }
        return QMessageBox::NoIcon;
    }
};

DesktopPrompter desktopPrompter;

Prompter* currentPrompter = &desktopPrompter;

} // namespace

namespace Services {

Prompter& prompter() { return *currentPrompter; }

// The caller keeps ownership of a replacement; this only stores the pointer.
void setPrompter(Prompter* prompter) { currentPrompter = prompter ? prompter : &desktopPrompter; }

bool dialogOpen() { return openDialogs > 0; }

OpenDialog::OpenDialog() { ++openDialogs; }

OpenDialog::~OpenDialog() { --openDialogs; }

} // namespace Services
