#pragma once

#include "app/Form.h"
#include "app/VclTimer.h"
#include "ui_LogonForm.h"

#include <functional>

class QLabel;

// The splash window: the language's picture and the program's version, on top
// for 1500 ms at start unless rizu.ini [Form] Logonscreen switches it off. When
// it closes (or at once without it) the factory-default unit goes to the
// general-parameters dialog.
class TLogonForm : public TForm, public Ui::TLogonForm
{
    Q_OBJECT
public:
    explicit TLogonForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void LogonTimerTimer();

    // Resource number of the picture for a language: 1001 for exactly "Hu", else 1000.
    static int LanguagePictureId(const QString& language);
    // Loads that picture into the control and gives the control the picture's size.
    // False (the control keeps what it showed) when the picture cannot be loaded.
    // Uses nothing of the splash window, so the about window calls it before the splash exists.
    static bool LoadLanguagePicture(const QString& language, QLabel* picture);

    // How code sets the unit choice of the general-parameters dialog: item index
    // (0 km/h, 1 mph), then its RadioUnitClick, then its unit-changed marker
    // cleared. That dialog installs it; until then the unit goes nowhere.
    static inline std::function<void(int unitIndex)> SetCommonFormUnit;

    VclTimer LogonTimer{1500};

private:
    void ApplyDefaultUnit();
};

// The look the splash and about windows share: drawn in maroon, which is their
// transparent colour, with the version label on white.
void StyleSplashWindow(QWidget* window, QLabel* versionLabel);
// Sizes the version label to its text and leaves only it and the picture seen.
void ShowOnlyPictureAndVersion(QWidget* window, QLabel* picture, QLabel* versionLabel);

extern TLogonForm* LogonForm;
