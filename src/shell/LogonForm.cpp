#include "shell/LogonForm.h"

#include "app/DialogPlacement.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/ProgramFolder.h"
#include "app/WinIniFile.h"
#include "link/SignState.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

// The pictures live in a static library: their registration must be pulled in by hand.
static void registerPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

void StyleSplashWindow(QWidget* window, QLabel* versionLabel)
{
    QPalette p = window->palette();
    p.setColor(QPalette::Window, QColor(128, 0, 0));
    window->setPalette(p);
    window->setAutoFillBackground(true);

    QPalette white = versionLabel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    versionLabel->setPalette(white);
    versionLabel->setAutoFillBackground(true);
    QFont f = versionLabel->font();
    f.setPixelSize(13);
    versionLabel->setFont(f);
}

void ShowOnlyPictureAndVersion(QWidget* window, QLabel* picture, QLabel* versionLabel)
{
    versionLabel->adjustSize();
    // The maroon is the transparent colour: only the picture and the label are seen.
    const QRegion seen = (QRegion(picture->geometry()) + QRegion(versionLabel->geometry())) & QRegion(window->rect());
    window->setMask(seen);
}

TLogonForm::TLogonForm(QWidget* parent)
    : TForm(parent)
{
    setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(651, 501);
    StyleSplashWindow(this, VersionLabel);
    ShowOnlyPictureAndVersion(this, ImageEn, VersionLabel);
    LogonTimer.setOnTimer([this] { LogonTimerTimer(); });
}

void TLogonForm::FormCreate()
{
    const QString language = LangTexts().language();
    // What a screen reader names the splash by: the program, as the main window set it.
    setWindowTitle(QCoreApplication::applicationName());
    VersionLabel->setText(MainForm->Texts().ProductVersion);
    const bool logonScreen =
        WinIniFile(ProgramFolder::file(QStringLiteral("rizu.ini")))
            .readBool(QStringLiteral("Form"), QStringLiteral("Logonscreen"), true);
    LoadLanguagePicture(language, ImageEn);
    ShowOnlyPictureAndVersion(this, ImageEn, VersionLabel);

    if (logonScreen) {
        // Centred on the screen: the main window is not shown yet.
        DialogPlacement::keepOwnPlace(this);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
        show();
        // Afresh: a running countdown starts again from 1500 ms.
        LogonTimer.setEnabled(false);
        LogonTimer.setInterval(1500);
        LogonTimer.setEnabled(true);
    } else {
        ApplyDefaultUnit();
    }
}

void TLogonForm::LogonTimerTimer()
{
    close();
    LogonTimer.setEnabled(false);
    ApplyDefaultUnit();
}

void TLogonForm::ApplyDefaultUnit()
{
    // A unit the sign has already reported is the real one; the default is only for a sign not yet read.
    if (MainForm->Sign().GeneralParamsReceived)
        return;
    if (SetCommonFormUnit)
        SetCommonFormUnit(MainForm->Texts().DefUnit != 0 ? 1 : 0);
}

int TLogonForm::LanguagePictureId(const QString& language)
{
    // Case matters: "hu" reads the Hungarian texts but keeps the English picture.
    return language == QLatin1String("Hu") ? 1001 : 1000;
}

bool TLogonForm::LoadLanguagePicture(const QString& language, QLabel* picture)
{
    registerPictures();
    QFile resource(QStringLiteral(":/pictures/%1").arg(LanguagePictureId(language)));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    const QImage image = QImage::fromData(resource.readAll(), "JPG");
    if (image.isNull())
        return false;
    picture->resize(image.size());
    picture->setPixmap(QPixmap::fromImage(image));
    return true;
}
