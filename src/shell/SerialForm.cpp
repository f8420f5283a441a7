#include "shell/SerialForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/PortList.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"

#include <QRegularExpression>
#include <QShowEvent>

TSerialForm::TSerialForm(QWidget* parent)
    : TForm(parent)
{
    setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(SerialOK, &QPushButton::clicked, this, [this] { runGuarded([this] { SerialOKClick(); }); });
    connect(SerialCancel, &QPushButton::clicked, this, [this] { runGuarded([this] { SerialCancelClick(); }); });
}

void TSerialForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("SerialFormCaption"));
    lang.caption(SerialLabel, QStringLiteral("SerialLabel"));
    lang.caption(SerialTimeoutLabel, QStringLiteral("SerialTimeoutLabel"));
    lang.caption(SerialCancel, QStringLiteral("SerialButtonCancel"));
    SerialComboBox->setPlaceholderText(lang.text(QStringLiteral("SerialSelectPort"), SerialComboBox->placeholderText()));
    // Named by their labels also for screen readers that do not follow a buddy.
    for (auto [control, label] : {std::pair<QWidget*, QLabel*>{SerialComboBox, SerialLabel},
                                  std::pair<QWidget*, QLabel*>{SerialTimeoutEdit, SerialTimeoutLabel}})
        control->setAccessibleName(label->text().remove(QRegularExpression(QStringLiteral(":\\s*$"))));
    SerialTimeoutEdit->setText(QString::number(MainForm->Connection().AutoSearchTimeout));
    QStringList ports;
    MainForm->Connector().ListSerialPorts(ports);
    SerialComboBox->clear();
    SerialComboBox->addItems(ports);
    SerialComboBox->setCurrentIndex(-1);
}

void TSerialForm::SerialOKClick()
{
    if (SerialComboBox->currentIndex() < 0) {
        if (isVisible())
            SerialComboBox->setFocus();
        return;
    }
    // The chosen port is a step of the connection: it joins the one that holds the line
    // (the port search) or starts one; any other operation keeps the line.
    if (MainForm->Link().LineHolder() != LineOperation::Connection && MainForm->Link().RefuseWhileLineHeld())
        return;
    bool ok = false;
    const int timeout = SerialTimeoutEdit->text().trimmed().toInt(&ok);
    // A timer of 0 ms or less never expires: a silent port would hold the search for good.
    if (!ok || timeout <= 0) {
        Services::prompter().message(MainForm->Texts().PortTimeoutError);
        return;
    }
    MainForm->Connection().AutoSearchTimeout = timeout;
    MainForm->SaveSetting(QStringLiteral("Serial"), QStringLiteral("AutoSearchTimeout"), QString::number(timeout));

    // A search whose probe is out goes on at its timeout when the chosen port does not open.
    const bool searching = MainForm->Link().LineHolder() == LineOperation::Connection && MainForm->Link().WaitRunning();
    CloseSerialPort(MainForm->Connection().PortHandle);
    MainForm->Connector().ResetLinkState();
    MainForm->Connection().PortSearchActive = true;
    const QString port = BarePortName(SerialComboBox->currentText());
    MainForm->Connection().PortName = SearchPortText(port);
    MainForm->Connector().OpenPort();
    if (!MainForm->Connection().PortHandle) {
        // The search keeps its line until it ends: no window's exchange may end it meanwhile.
        if (searching)
            MainForm->Link().KeepLine(LineOperation::Connection);
        Services::prompter().message(MainForm->Texts().CantOpenPort + port);
        return;
    }
    // Its probe keeps the tag in force: during the search 'y', else its silence is the general timeout.
    MainForm->Connector().SendProbe(MainForm->Connection().AutoSearchTimeout, MainForm->Link().AwaitedReply());
    accept();
}

void TSerialForm::SerialCancelClick()
{
    reject();
}
