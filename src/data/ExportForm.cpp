/*
 * A dialog with three radio choices for the separator of the CSV export, whose texts come from
 * language keys with ";", "," and "TAB" as defaults. FormCreate takes the system locale's list
 * separator, stores it in the main window's texts at once and checks the choice that matches it.
 * OK replaces it with the checked choice. Cancel, reached by Escape as well, clears the
 * statistics' ExportConfirmed flag and leaves the separator as it was.
 */
#include "data/ExportForm.h"

#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "data/CsvExport.h"
#include "data/StatisticsDownload.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TExportForm::TExportForm(QWidget* parent)
    : TForm(parent)
    , ExportRadioGroup(new QGroupBox(QStringLiteral("Separator"), this))
    , ExportItems(new QButtonGroup(this))
    , ExportButton(new QPushButton(QStringLiteral("OK"), this))
    , BitBtn1(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Export"));
    auto* items = new QVBoxLayout(ExportRadioGroup);
    // The button ids 0 to 2 are the indices that ItemIndex, SetItemIndex and the separator choice
    // use.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(ExportRadioGroup);
        ExportItems->addButton(item, i);
        items->addWidget(item);
    }
    ExportButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ExportButton);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ExportRadioGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The handler runs before accept(), so the separator is stored by the time the dialog's exec
    // returns.
    connect(ExportButton, &QPushButton::clicked, this, [this] {
        ExportButtonClick();
        accept();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        reject();
    });
}

void TExportForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("ExportFormCaption"));
    lang.caption(ExportRadioGroup, QStringLiteral("ExportGroup"));
    lang.caption(BitBtn1, QStringLiteral("ExportButtonCancel"));
    const char* const keys[] = {"Sep1", "Sep2", "Sep3"};
    const char* const defaults[] = {";", ",", "TAB"};
    for (int i = 0; i < 3; ++i)
        ExportItems->button(i)->setText(lang.text(QLatin1String(keys[i]), QLatin1String(defaults[i])));

    // The locale's separator is stored here, so a later Cancel leaves it in SeparatorCSV.
    const QString listSeparator = CsvExport::LocaleSeparator(Services::locale().listSeparator());
    MainForm->Texts().SeparatorCSV = listSeparator;
    SetItemIndex(CsvExport::ChoiceOfSeparator(listSeparator));
}

int TExportForm::ItemIndex() const
{
    return ExportItems->checkedId();
}

void TExportForm::SetItemIndex(int index)
{
    // An index without a button, such as -1, leaves the current check unchanged.
    if (QAbstractButton* item = ExportItems->button(index))
        item->setChecked(true);
}

void TExportForm::ExportButtonClick()
{
    // With no choice checked (-1), the separator stored by FormCreate stays in force.
    if (ItemIndex() >= 0)
        MainForm->Texts().SeparatorCSV = CsvExport::SeparatorOfChoice(ItemIndex());
}

void TExportForm::BitBtn1Click()
{
    MainForm->Statistics().State().ExportConfirmed = false;
}

void TExportForm::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button here, not a close that goes on with the export.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() goes through the Cancel handler, which clears ExportConfirmed before reject();
        // an Escape with any modifier falls through to TForm.
        BitBtn1->click();
        return;
    }
    TForm::keyPressEvent(event);
}
