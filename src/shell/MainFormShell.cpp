// The main window's part in the shell windows: the pop-up, the product version,
// the feedback mail and the about window.
#include "app/MainForm.h"

#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "shell/AboutForm.h"
#include "shell/FeedbackMail.h"
#include "shell/MessageForm.h"

void TMainForm::ShowInfoPopup(const QString& text)
{
    // A second call while it shows changes the text only: the hide timer keeps counting,
    // and the window is not raised again for every reply of a long exchange.
    MessageForm->LabelMessage->setText(text);
    if (MessageForm->isVisible())
        return;
    MessageForm->show();
    MessageForm->raise();
}

bool TMainForm::ReadProductVersion()
{
    Texts().ProductVersion = QStringLiteral(SIGNDESK_VERSION);
    return !Texts().ProductVersion.isEmpty();
}

void TMainForm::MenuFeedbackClick()
{
    const QString address = QStringLiteral(SIGNDESK_SUPPORT_MAIL);
    // Without a mail program the user can still write to the address.
    Services::prompter().openUrl(FeedbackMailUrl(address, ComposeFeedbackMail(*this, address)), this,
                                 [this, address](bool opened) {
                                     if (!opened)
                                         Prompts().message(Texts().FeedbackNotOpened.arg(address));
                                 });
}

void TMainForm::MenuAboutClick()
{
    AboutForm->show();
    AboutForm->raise();
    AboutForm->activateWindow();
}
