/*
 * A modal dialog that chooses the recalculation method, kept in the main window's statistics as 0
 * for the new method and 1 for the old. The constructor builds the widgets and connects the
 * buttons through runGuarded, and FormCreate then puts the language texts on them and on each
 * method's two-paragraph description. Each show started by the program reloads the stored method
 * and allows a change only for a DivoRedu collector download, as IsDivoReduCollector reports. OK
 * stores the choice and accepts; Cancel rejects without storing anything.
 */
#include "data/DataRecalcForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "data/StatisticsDownload.h"
#include "link/SignState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Each description wraps under its radio button, indented 20 pixels; the minimum width keeps the
// wrapped text from turning into a tall, narrow column.
QLabel* descriptionLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setIndent(20);
    label->setMinimumWidth(380);
    return label;
}

} // namespace

TDataRecalcForm::TDataRecalcForm(QWidget* parent)
    : TForm(parent)
    , RadioNewMethod(new QRadioButton(QStringLiteral("New method"), this))
    , RadioOldMethod(new QRadioButton(QStringLiteral("Old method"), this))
    , LabelNewMethod(descriptionLabel(this))
    , LabelOldMethod(descriptionLabel(this))
    , ButtonOK(new QPushButton(QStringLiteral("OK"), this))
    , ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Data recalculation"));
    // Each description belongs to its choice for a screen reader too.
    LabelNewMethod->setBuddy(RadioNewMethod);
    LabelOldMethod->setBuddy(RadioOldMethod);
    ButtonOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioNewMethod);
    layout->addWidget(LabelNewMethod);
    layout->addSpacing(8);
    layout->addWidget(RadioOldMethod);
    layout->addWidget(LabelOldMethod);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // With a fixed size the dialog takes its layout's size hint and cannot be resized, so a longer
    // translated text enlarges the dialog instead of being clipped.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonOKClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonCancelClick(); }); });
}

void TDataRecalcForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("DataRecalcFormCaption"));
    lang.caption(RadioNewMethod, QStringLiteral("DataRecalcRadioNewMethod"));
    lang.caption(RadioOldMethod, QStringLiteral("DataRecalcRadioOldMethod"));
    lang.caption(ButtonOK, QStringLiteral("DataRecalcButtonOK"));
    lang.caption(ButtonCancel, QStringLiteral("DataRecalcButtonCancel"));
    // Each description is two language texts joined by a blank line.
    const auto description = [&lang](const char* first, const char* second) {
        return lang.text(QLatin1String(first), {}) + QStringLiteral("\n\n") + lang.text(QLatin1String(second), {});
    };
    LabelNewMethod->setText(description("DataRecalcLabelNewMethod1", "DataRecalcLabelNewMethod2"));
    LabelOldMethod->setText(description("DataRecalcLabelOldMethod1", "DataRecalcLabelOldMethod2"));
    // simplified() turns the blank line and any other runs of whitespace into single spaces, so
    // the accessible description reads as one text.
    RadioNewMethod->setAccessibleDescription(LabelNewMethod->text().simplified());
    RadioOldMethod->setAccessibleDescription(LabelOldMethod->text().simplified());
}

void TDataRecalcForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Only a show the program starts reloads the stored method; a spontaneous one, such as a
    // restore from minimised, keeps the radio buttons as the user left them.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TDataRecalcForm::FormShow()
{
    (MainForm->Statistics().GetRecalculationMethod() != 0 ? RadioOldMethod : RadioNewMethod)->setChecked(true);
    // Only a DivoRedu download ("H") has intervals that are merged.
    const bool choosable = MainForm->Statistics().IsDivoReduCollector();
    // Without a choice the radios still show the stored method but are disabled, and with OK
    // disabled Cancel is the only way out, so focus goes to Cancel.
    RadioNewMethod->setEnabled(choosable);
    RadioOldMethod->setEnabled(choosable);
    ButtonOK->setEnabled(choosable);
    (choosable ? ButtonOK : ButtonCancel)->setFocus();
}

void TDataRecalcForm::ButtonOKClick()
{
    // The old method is stored as 1 and the new one as 0, which FormShow reads back, treating any
    // non-zero value as the old method.
    MainForm->Statistics().SetRecalculationMethod(RadioOldMethod->isChecked() ? 1 : 0);
    accept();
}

void TDataRecalcForm::ButtonCancelClick()
{
    reject();
}
