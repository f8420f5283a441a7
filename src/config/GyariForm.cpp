/*
 * A small dialog that sends the typed factory identifier to the controller. The constructor builds
 * and wires the controls, FormCreate replaces the captions and the starting text with the language
 * texts, and the download button hands one request to the link and closes the window. Both buttons
 * run their handlers through runGuarded.
 */
#include "config/GyariForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "config/BluetoothPayloads.h"
#include "config/DialogParts.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TGyariForm::TGyariForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Gyári szám"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    LabelGyari = MakeLabel(this, "LabelGyari", QStringLiteral("Gyári azonosító"));
    // The identifier cannot be typed longer than FactoryIdWidth characters.
    EditGyari = MakeEdit(this, "EditGyari", QString(), FactoryIdWidth);
    EditGyari->setMinimumWidth(160);
    LabelGyari->setBuddy(EditGyari);
    ButtonLetolt = MakeButton(this, "ButtonLetolt", QStringLiteral("&Letöltés"));
    ButtonClose = MakeButton(this, "ButtonClose", QStringLiteral("&Bezárás"));
    auto* row = new QHBoxLayout;
    row->addWidget(LabelGyari);
    row->addWidget(EditGyari);
    auto* buttons = MakeButtonRow({}, {ButtonLetolt, ButtonClose});
    auto* main = new QVBoxLayout(this);
    main->addLayout(row);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    connect(ButtonLetolt, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonLetoltClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { runGuarded([this] { close(); }); });
}

void TGyariForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("GyariFormCaption"));
    // The edit starts with the language file's text for it, or empty when there is none.
    EditGyari->setText(lang.text(QStringLiteral("EditGyari"), QString()));
    lang.caption(LabelGyari, QStringLiteral("LabelGyari"), QStringLiteral(":"));
    lang.caption(ButtonLetolt, QStringLiteral("ButtonLetolt"));
    lang.caption(ButtonClose, QStringLiteral("ButtonClose"));
}

void TGyariForm::ButtonLetoltClick()
{
    constexpr int FactoryIdTimeoutMs = 1000;
    // Refused, the window stays with what was typed.
    if (!MainForm->Link().BeginUserExchange())
        return;
    (void)MainForm->Link().SendRequest(FactoryIdPayload(EditGyari->text()), Reply::FactoryIdWritten,
                                       FactoryIdTimeoutMs);
    close();
}

// The main window's menu handler; the dialog runs modally.
void TMainForm::MenuGyariClick()
{
    GyariForm->ShowModal();
}
