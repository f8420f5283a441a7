// Finding the sign: the port list, the start of the connection, the search
// steps, the probe's answer and the menu items of the search.
#include "link/ControllerLink.h"
#include "link/PortList.h"

#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "shell/ProgressForm.h"
#include "shell/SerialForm.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <utility>

namespace {

// Name without a trailing number, and that number (-1 without one).
std::pair<QString, qint64> splitTrailingNumber(const QString& name)
{
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit())
        --digits;
    const QString tail = name.mid(digits);
    bool ok = false;
    const qint64 number = tail.size() <= 18 ? tail.toLongLong(&ok) : -1;
    return {name.left(digits), ok ? number : -1};
}

} // namespace

QStringList PortSearchList(QStringList systemPorts, const QString& extraPorts)
{
    std::stable_sort(systemPorts.begin(), systemPorts.end(), [](const QString& a, const QString& b) {
        const auto [stemA, numberA] = splitTrailingNumber(a);
        const auto [stemB, numberB] = splitTrailingNumber(b);
        if (stemA != stemB)
            return stemA < stemB;
        if (numberA != numberB)
            return numberA < numberB;
        return a < b;
    });
    for (const QString& name : extraPorts.split(QLatin1Char(';'))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            systemPorts.append(trimmed);
    }
    return systemPorts;
}

QString SearchPortText(const QString& bareName)
{
    return bareName + QStringLiteral(":115200,8,N,1");
}

QString PortDeviceText(const QString& portText)
{
    return QStringLiteral("\\\\.\\") + portText;
}

QByteArray ProbeFrame()
{
    return buildControllerFrame(QByteArray(1, static_cast<char>(Cmd::Probe))).value_or(QByteArray());
}

QString BarePortName(QString entry)
{
    const qsizetype crlf = entry.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0)
        entry.remove(crlf, 2);
    return entry;
}

void SignConnector::ListSerialPorts(QStringList& list)
{
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system.append(info.portName());
    list = PortSearchList(system, qEnvironmentVariable(ExtraPortsVariable));
}

void SignConnector::StartConnection()
{
    form_.Link().TakeLine(LineOperation::Connection);
    form_.Connection().PortSearchIndex = 0;
    form_.Connection().PortSearchActive = true;
    form_.TimeOut.setInterval(form_.Connection().AutoSearchTimeout);
    if (form_.Connection().AutoScan) {
        // The first expiry starts the search; no port is open until then.
        form_.MenuPortSearch->setChecked(true);
        form_.TimeOut.Tag = Reply::ProbeAnswer;
    } else {
        form_.Connection().PortHandle = OpenSerialPort(PortDeviceText(form_.Connection().PortName));
        if (!form_.Connection().PortHandle) {
            // Until the program ends; the menu mark, saved at the end, stays as it was.
            form_.TimeOut.Tag = Reply::ProbeAnswer;
            form_.Connection().AutoScan = true;
        }
    }
    SendProbe(form_.Connection().AutoSearchTimeout);
    form_.LabelIdent->setText(QStringLiteral("..."));
}

bool SignConnector::SearchNextPort()
{
    ProgressForm->SetLayout(ProgressLayout::Search);
    ProgressForm->show();
    form_.Connection().PortSearchActive = true;
    form_.Link().TakeLine(LineOperation::Connection);
    // The index is one byte: past 255 entries it would start again and never end.
    const int count = std::min(SerialForm->SerialComboBox->count(), 255);
    for (;;) {
        if (form_.Connection().PortSearchIndex >= count) {
            form_.Connection().PortSearchActive = false;
            form_.Link().GiveBackLine(LineOperation::Connection);
            ProgressForm->close();
            form_.SetStatusText(form_.Texts().StatusTimeout);
            form_.Prompts.message(form_.Texts().SignNotFoundMsg);
            form_.Connection().PortSearchIndex = 0;
            return false;
        }
        const QString bare = BarePortName(SerialForm->SerialComboBox->itemText(form_.Connection().PortSearchIndex));
        form_.Connection().PortName = SearchPortText(bare);
        CloseSerialPort(form_.Connection().PortHandle);
        form_.Connection().PortHandle = OpenSerialPort(PortDeviceText(form_.Connection().PortName));
        ++form_.Connection().PortSearchIndex;
        if (!form_.Connection().PortHandle)
            continue;
        ProgressForm->LabelSearchDevice->setText(ProgressForm->SearchDeviceText + QStringLiteral(": ") + bare);
        form_.TimeOut.Tag = Reply::ProbeAnswer;
        SendProbe(form_.Connection().ProbeTimeoutMs);
        return true;
    }
}

void SignConnector::SendProbe(int intervalMs)
{
    // Bytes of the port before (or of another device) answer nothing.
    form_.Link().DiscardReceived();
    form_.Link().WritePort(ProbeFrame());
    form_.TimeOut.setInterval(intervalMs);
    form_.TimeOut.setEnabled(true);
    form_.SetStatusText(form_.Texts().Opening);
}

void SignConnector::ReplyProbeAnswer(const ReplyPayload&)
{
    form_.Connection().PortSearchActive = false;
    form_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("Port"), form_.Connection().PortName);
    ProgressForm->close();
    form_.WriteLog(QStringLiteral("Sign found on port: ") + form_.Connection().PortName + QStringLiteral("\r\n"));
    form_.Exchange.IdentReadByUser = false;
    RequestIdentification();
}

void TMainForm::MenuSerialSearchClick()
{
    Connector().ResetLinkState();
    Connection().PortSearchActive = true;
    Connection().PortSearchIndex = 0;
    Connector().SearchNextPort();
}

void TMainForm::MenuSerialManClick()
{
    SerialForm->ShowModal();
}
