/*
 * Builds the Bluetooth dialog with name, password and confirmation edits, colours the two password
 * edits by whether they agree, and on Write sends the name and password to the sign over the main
 * window's link. FormCreate must run first: it loads the language captions and the three message
 * texts that ButtonWriteClick shows. A write passes through checks in a fixed order (name present,
 * passwords equal, line free, user confirms, exchange begun) and is then sent, awaiting
 * Reply::BluetoothWritten. FormShow does nothing, so the edits keep their text between openings.
 */
#include "config/BlueForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "config/BluetoothPayloads.h"
#include "config/DialogParts.h"
#include "link/CommandCodes.h"
#include "link/ControllerLink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

const QColor TBlueForm::Matching = QColor(0x00, 0x80, 0x00);
const QColor TBlueForm::NotMatching = QColor(0xFF, 0x00, 0x00);

TBlueForm::TBlueForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Bluetooth"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    LabelBlueName = MakeLabel(this, "LabelBlueName", QStringLiteral("Device name"));
    EditBlueName = MakeEdit(this, "EditBlueName", QString(), BluetoothTextWidth);
    LabelBluePass = MakeLabel(this, "LabelBluePass", QStringLiteral("Password"));
    EditBluePass = MakeEdit(this, "EditBluePass", QString(), BluetoothTextWidth);
    LabelBlueConfirm = MakeLabel(this, "LabelBlueConfirm", QStringLiteral("Confirm password"));
    EditBlueConfirm = MakeEdit(this, "EditBlueConfirm", QString(), BluetoothTextWidth);
    // Both secret edits hide their text and share one change handler, so typing in either
    // recolours both.
    for (QLineEdit* secret : {EditBluePass, EditBlueConfirm}) {
        secret->setEchoMode(QLineEdit::Password);
        connect(secret, &QLineEdit::textChanged, this, [this] { runGuarded([this] { EditBluePassChange(); }); });
    }
    ButtonWrite = MakeButton(this, "ButtonWrite", QStringLiteral("&Write"));
    ButtonClose = MakeButton(this, "ButtonClose", QStringLiteral("&Close"));

    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QLineEdit*> rows[] = {
        {LabelBlueName, EditBlueName}, {LabelBluePass, EditBluePass}, {LabelBlueConfirm, EditBlueConfirm}};
    int row = 0;
    // row is advanced only after the second addWidget, so each label and its edit share a grid
    // row.
    for (const auto& [name, value] : rows) {
        name->setBuddy(value);
        value->setMinimumWidth(160);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row++, 1);
    }
    auto* buttons = MakeButtonRow({}, {ButtonWrite, ButtonClose});
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    // SetFixedSize sizes the window to its layout, so the user cannot resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonWrite, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonWriteClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonCloseClick(); }); });
}

void TBlueForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("BlueFormCaption"));
    lang.caption(LabelBlueName, QStringLiteral("LabelBlueName"), QStringLiteral(":"));
    lang.caption(LabelBluePass, QStringLiteral("LabelBluePass"), QStringLiteral(":"));
    lang.caption(LabelBlueConfirm, QStringLiteral("LabelBlueConfirm"), QStringLiteral(":"));
    lang.caption(ButtonWrite, QStringLiteral("BlueButtonWrite"));
    lang.caption(ButtonClose, QStringLiteral("BlueButtonClose"));
    BlueWarning = lang.text(QStringLiteral("BlueWarning"), QStringLiteral("Are you sure?"));
    Noteq = lang.text(QStringLiteral("Noteq"), QStringLiteral("Wrong password"));
    BlueNameEmpty = lang.text(QStringLiteral("BlueNameEmpty"), QStringLiteral("The device name cannot be empty"));
}

void TBlueForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Only a show requested by the program runs FormShow; one the window system causes, such as
    // restoring from minimised, does not.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TBlueForm::FormShow()
{
    // The edits keep what was typed before; DialogPlacement places the window.
}

void TBlueForm::EditBluePassChange()
{
    QColor colour;
    // Both edits must be non-empty before a colour is chosen, e.g. "abc"/"abd" gives NotMatching
    // and "abc"/"abc" gives Matching; with either empty, colour stays a default-constructed,
    // invalid QColor.
    if (!EditBluePass->text().isEmpty() && !EditBlueConfirm->text().isEmpty())
        colour = EditBluePass->text() == EditBlueConfirm->text() ? Matching : NotMatching;
    SetEditColour(EditBluePass, colour, Qt::white);
    SetEditColour(EditBlueConfirm, colour, Qt::white);
}

void TBlueForm::ButtonWriteClick()
{
    // Each check returns without sending. Two empty passwords are equal, so they pass the match
    // check; only the name must be non-empty.
    if (EditBlueName->text().isEmpty()) {
        Services::prompter().message(BlueNameEmpty);
        return;
    }
    if (EditBluePass->text() != EditBlueConfirm->text()) {
        Services::prompter().message(Noteq);
        return;
    }
    // Not asked at all while a long operation holds the line.
    if (MainForm->Link().RefuseWhileLineHeld())
        return;
    // No is the default button, so pressing Enter does not overwrite the module's settings.
    if (!Services::prompter().askYesNo(BlueWarning, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    // A refused exchange returns quietly after the user has already confirmed.
    if (!MainForm->Link().BeginUserExchange())
        return;
    (void)MainForm->Link().SendRequest(BluetoothPayload(EditBlueName->text(), EditBluePass->text()),
                                       Reply::BluetoothWritten);
}

void TBlueForm::ButtonCloseClick()
{
    // The edits keep what was typed, since FormShow clears nothing on the next opening.
    close();
}

// ---- the main window's menu item

void TMainForm::MenuBluetoothClick()
{
    // Opened modally, so the main window waits until the dialog is closed.
    BlueForm->ShowModal();
}
