/*
 * A modal dialog reads or writes one radar variable by name. Each button handler first checks the
 * fields, then resets the shared radar walk state and sets it to the dialog's Get or Set state. It
 * then sends the request through the main window's RadarVariableWalk. Only once the request is out
 * are the OnAck and OnFail callbacks of the link's exchange armed; RadarVarDialogDone later takes
 * them out and calls one. Each callback returns the state to idle, and the read's success callback
 * copies the reply text into the value field.
 */
#include "link/ControllerLink.h"
#include "service/RazovudSetVarForm.h"

#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/Services.h"
#include "service/RadarUnitLink.h"
#include "service/RadarVariableWalk.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Every widget is parented to the dialog. Read is the default button, so Enter reads the named
// variable.
TRazovudSetVarForm::TRazovudSetVarForm(QWidget* parent)
    : TForm(parent)
    , RazovudSetVarLabel1(new QLabel(QStringLiteral("Variable:"), this))
    , RazovudSetVarEdit1(new QLineEdit(this))
    , RazovudSetVarLabel2(new QLabel(QStringLiteral("Value:"), this))
    , RazovudSetVarEdit2(new QLineEdit(this))
    , ButtonHVRead(new QPushButton(QStringLiteral("Read"), this))
    , ButtonHVSet(new QPushButton(QStringLiteral("Set"), this))
    , ButtonHVClose(new QPushButton(QStringLiteral("Close"), this))
{
    setWindowTitle(QStringLiteral("Radar variable"));
    RazovudSetVarLabel1->setBuddy(RazovudSetVarEdit1);
    RazovudSetVarLabel2->setBuddy(RazovudSetVarEdit2);
    auto* fields = new QFormLayout;
    fields->addRow(RazovudSetVarLabel1, RazovudSetVarEdit1);
    fields->addRow(RazovudSetVarLabel2, RazovudSetVarEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonHVRead);
    buttons->addWidget(ButtonHVSet);
    buttons->addStretch();
    buttons->addWidget(ButtonHVClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    ButtonHVRead->setDefault(true);
    connect(ButtonHVRead, &QPushButton::clicked, this, [this] { ButtonHVReadClick(); });
    connect(ButtonHVSet, &QPushButton::clicked, this, [this] { ButtonHVSetClick(); });
    connect(ButtonHVClose, &QPushButton::clicked, this, &QDialog::close);
    connect(RazovudSetVarEdit1, &QLineEdit::textChanged, this, [this] { RazovudSetVarEdit1Change(); });
}

// Captions and the starting field texts come from the language file, falling back to the built-in
// ones. The error texts that the click handlers show are assigned only here.
void TRazovudSetVarForm::FormCreate()
{
    const LangTexts lang;
    setWindowTitle(lang.text(QStringLiteral("RazovudSVFormCaption"), windowTitle()));
    lang.caption(RazovudSetVarLabel1, QStringLiteral("RazovudSVLabel1"));
    lang.caption(RazovudSetVarLabel2, QStringLiteral("RazovudSVLabel2"));
    RazovudSetVarEdit1->setText(lang.text(QStringLiteral("RazovudSVEdit1"), {}));
    RazovudSetVarEdit2->setText(lang.text(QStringLiteral("RazovudSVEdit2"), {}));
    lang.caption(ButtonHVRead, QStringLiteral("ButtonSVRead"));
    lang.caption(ButtonHVSet, QStringLiteral("ButtonSVSet"));
    lang.caption(ButtonHVClose, QStringLiteral("ButtonSVClose"));
    Error1 = lang.text(QStringLiteral("RazovudSVError1"), QStringLiteral("Cannot read variable"));
    Error2 = lang.text(QStringLiteral("RazovudSVError2"), QStringLiteral("Cannot set variable"));
    Error3 = lang.text(QStringLiteral("RazovudSVError3"), QStringLiteral("Enter a variable name"));
    ErrorName = lang.text(QStringLiteral("RazovudSVErrorName"), QStringLiteral("The variable name is two letters."));
    ErrorValue = lang.text(QStringLiteral("RazovudSVErrorValue"), QStringLiteral("The value must be a whole number."));
}

void TRazovudSetVarForm::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    FormShow();
}

void TRazovudSetVarForm::FormShow()
{
    RazovudSetVarEdit1->setFocus();
}

// Clearing the name also clears the value, so a value never stays next to an empty name.
void TRazovudSetVarForm::RazovudSetVarEdit1Change()
{
    if (RazovudSetVarEdit1->text().isEmpty() && !RazovudSetVarEdit2->text().isEmpty())
        RazovudSetVarEdit2->clear();
}

namespace {

// A dialog request ends whatever exchange was left unfinished; false, and nothing of a
// walk that holds the line touched, while a long operation holds it.
bool beginDialogRequest(int state)
{
    // Nothing is reset when the line cannot be taken, so a walk that holds the line keeps its
    // queue and index.
    if (!MainForm->Link().BeginUserExchange())
        return false;
    MainForm->RadarUnit().State().RadarVarQueue.clear();
    MainForm->RadarUnit().State().RadarVarIndex = 0;
    MainForm->RadarUnit().State().RadarVarRetries = 0;
    // RadarVariableReply checks for RadarVarGet or RadarVarSet to send this reply to
    // RadarVarDialogDone rather than on through a walk.
    MainForm->RadarUnit().State().RadarVarState = state;
    return true;
}

// Its reply goes to these; armed only once the request is out.
void armDialogReply(ReplyCallback ack, ReplyCallback fail)
{
    MainForm->Link().Exchange().OnAck = std::move(ack);
    MainForm->Link().Exchange().OnFail = std::move(fail);
}

} // namespace

void TRazovudSetVarForm::ButtonHVReadClick()
{
    const QString name = RazovudSetVarEdit1->text();
    // An empty name shows Error3 and a one-letter name shows ErrorName. Longer names pass here and
    // are judged by the encoder.
    if (name.size() < 2) {
        Services::prompter().message(name.isEmpty() ? Error3 : ErrorName);
        RazovudSetVarEdit1->setFocus();
        return;
    }
    if (!beginDialogRequest(RadarVarGet))
        return;
    // Cleared so that VariableRead parses only the line this reply adds.
    MainForm->RadarUnit().State().RadarReplyText.clear();
    if (!MainForm->RadarVariables().SendRadarVarGet(name)) {
        // beginDialogRequest has already set the Get state, so a name that cannot be encoded puts
        // it back to idle.
        MainForm->RadarUnit().State().RadarVarState = RadarVarIdle;
        Services::prompter().message(ErrorName);
        return;
    }
    // The callbacks capture this dialog and run from the reply handler, after the click has
    // returned.
    armDialogReply([this] { VariableRead(); }, [this] { VariableReadFailed(); });
}

void TRazovudSetVarForm::ButtonHVSetClick()
{
    const QString name = RazovudSetVarEdit1->text();
    const QString value = RazovudSetVarEdit2->text();
    // An empty value gets the same Error3 prompt as an empty name. Focus is moved only while the
    // dialog is shown.
    if (value.isEmpty()) {
        Services::prompter().message(Error3);
        if (isVisible())
            RazovudSetVarEdit1->setFocus();
        return;
    }
    bool number = false;
    // The trimmed value must parse as a base-10 integer: " 42 " passes, while "4.2" and "x" fail.
    value.trimmed().toLongLong(&number, 10);
    if (name.size() < 2 || !number) {
        Services::prompter().message(name.size() < 2 ? ErrorName : ErrorValue);
        return;
    }
    if (!beginDialogRequest(RadarVarSet))
        return;
    if (!MainForm->RadarVariables().SendRadarVarSet(name, value)) {
        MainForm->RadarUnit().State().RadarVarState = RadarVarIdle;
        Services::prompter().message(ErrorName);
        return;
    }
    armDialogReply([this] { VariableSet(); }, [this] { VariableSetFailed(); });
}

// The reply text holds one "name: value\n" line. For "AB: 15\n" (size 7, colon at 2) this takes
// mid(4, 7-2-3) = "15", dropping ": " and the newline. Text without a colon gives an empty field.
void TRazovudSetVarForm::VariableRead()
{
    MainForm->RadarUnit().State().RadarVarState = RadarVarIdle;
    const QString& text = MainForm->RadarUnit().State().RadarReplyText;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    RazovudSetVarEdit2->setText(colon < 0 ? QString() : text.mid(colon + 2, text.size() - colon - 3));
    MainForm->RadarUnit().State().RadarReplyText.clear();
}

// A failed read clears both fields, so a stale value cannot be sent back by Set.
void TRazovudSetVarForm::VariableReadFailed()
{
    MainForm->RadarUnit().State().RadarVarState = RadarVarIdle;
    MainForm->RadarUnit().State().RadarReplyText.clear();
    MainForm->Prompts().message(Error1);
    RazovudSetVarEdit1->clear();
    RazovudSetVarEdit2->clear();
}

// A confirmed write only returns the state to idle; RadarVarDialogDone shows the finish popup.
void TRazovudSetVarForm::VariableSet()
{
    MainForm->RadarUnit().State().RadarVarState = RadarVarIdle;
}

// Only the value is cleared, so the name stays for another try.
void TRazovudSetVarForm::VariableSetFailed()
{
    MainForm->RadarUnit().State().RadarVarState = RadarVarIdle;
    MainForm->Prompts().message(Error2);
    RazovudSetVarEdit2->clear();
}

void TMainForm::MenuRazovudSetVarClick()
{
    RazovudSetVarForm->ShowModal();
}
