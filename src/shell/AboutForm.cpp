/*
 * Builds the frameless about window in the splash look, with the language's picture and the
 * version, and closes it on a left click on the picture. The constructor styles and masks the
 * window once with the designed picture. FormCreate, which runs later, reparents the window to the
 * main window, loads the caption, version and language picture, and masks it again.
 */
#include "shell/AboutForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "shell/LogonForm.h"

#include <QMouseEvent>
#include <QShowEvent>

TAboutForm::TAboutForm(QWidget* parent)
    : TForm(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(651, 498);
    StyleSplashWindow(this, VersionLabel);

    QFont linkFont = HyperLink1->font();
    linkFont.setPixelSize(16);
    HyperLink1->setFont(linkFont);
    HyperLink1->setText(MakerWebAddress());
    HyperLink1->SetURL(MakerWebAddress());

    ImageEn->installEventFilter(this);
    ShowOnlyPictureAndVersion(this, ImageEn, VersionLabel);
}

QString TAboutForm::MakerWebAddress()
{
    // The maker's site is the domain of its support address.
    const QString mail = QStringLiteral(SIGNDESK_SUPPORT_MAIL);
    return QStringLiteral("https://") + mail.section(QLatin1Char('@'), -1) + QLatin1Char('/');
}

void TAboutForm::FormCreate()
{
    // Kept above the main window it is shown over.
    setParent(MainForm, windowFlags());
    const LangTexts lang;
    lang.caption(this, QStringLiteral("AboutFormCaption"));
    VersionLabel->setText(MainForm->Texts().ProductVersion);
    TLogonForm::LoadLanguagePicture(lang.language(), ImageEn);
    // Masked again because LoadLanguagePicture resizes the picture and the new version text can
    // change the label's size.
    ShowOnlyPictureAndVersion(this, ImageEn, VersionLabel);
}

void TAboutForm::ImageEnClick()
{
    close();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImageEn && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        runGuarded([this] { ImageEnClick(); });
        // Returning true consumes the release, so the picture does not also handle it.
        return true;
    }
    return TForm::eventFilter(watched, event);
}
