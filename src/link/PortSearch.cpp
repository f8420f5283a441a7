// Finding the sign: the port list, the start of the connection, the search
// steps, the probe's answer and the menu items of the search.
#include "link/PortList.h"

#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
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

void TMainForm::ListSerialPorts(QStringList& list)
{
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system.append(info.portName());
    list = PortSearchList(system, qEnvironmentVariable(ExtraPortsVariable));
}

void TMainForm::StartConnection()
{
    Connection().PortSearchIndex = 0;
    Connection().PortSearchActive = true;
    TimeOut.setInterval(Connection().AutoSearchTimeout);
    if (Connection().AutoScan) {
        // The first expiry starts the search; no port is open until then.
        MenuPortSearch->setChecked(true);
        TimeOut.Tag = Reply::ProbeAnswer;
    } else {
        Connection().PortHandle = OpenSerialPort(PortDeviceText(Connection().PortName));
        if (!Connection().PortHandle) {
            // Until the program ends; the menu mark, saved at the end, stays as it was.
            TimeOut.Tag = Reply::ProbeAnswer;
            Connection().AutoScan = true;
        }
    }
    SendProbe(Connection().AutoSearchTimeout);
    LabelIdent->setText(QStringLiteral("..."));
}

bool TMainForm::SearchNextPort()
{
    ProgressForm->SetLayout(ProgressLayout::Search);
    ProgressForm->show();
    Connection().PortSearchActive = true;
    // The index is one byte: past 255 entries it would start again and never end.
    const int count = std::min(SerialForm->SerialComboBox->count(), 255);
    for (;;) {
        if (Connection().PortSearchIndex >= count) {
            Connection().PortSearchActive = false;
            ProgressForm->close();
            SetStatusText(Texts().StatusTimeout);
            Prompts.message(Texts().SignNotFoundMsg);
            Connection().PortSearchIndex = 0;
            return false;
        }
        const QString bare = BarePortName(SerialForm->SerialComboBox->itemText(Connection().PortSearchIndex));
        Connection().PortName = SearchPortText(bare);
        CloseSerialPort(Connection().PortHandle);
        Connection().PortHandle = OpenSerialPort(PortDeviceText(Connection().PortName));
        ++Connection().PortSearchIndex;
        if (!Connection().PortHandle)
            continue;
        ProgressForm->LabelSearchDevice->setText(ProgressForm->SearchDeviceText + QStringLiteral(": ") + bare);
        TimeOut.Tag = Reply::ProbeAnswer;
        SendProbe(Connection().ProbeTimeoutMs);
        return true;
    }
}

void TMainForm::SendProbe(int intervalMs)
{
    // Bytes of the port before (or of another device) answer nothing.
    DiscardReceived();
    WritePort(ProbeFrame());
    TimeOut.setInterval(intervalMs);
    TimeOut.setEnabled(true);
    SetStatusText(Texts().Opening);
}

void TMainForm::ReplyProbeAnswer(const ReplyPayload&)
{
    Connection().PortSearchActive = false;
    SaveSetting(QStringLiteral("Serial"), QStringLiteral("Port"), Connection().PortName);
    ProgressForm->close();
    WriteLog(QStringLiteral("Sign found on port: ") + Connection().PortName + QStringLiteral("\r\n"));
    Exchange.IdentReadByUser = false;
    RequestIdentification();
}

void TMainForm::MenuSerialSearchClick()
{
    ResetLinkState();
    Connection().PortSearchActive = true;
    Connection().PortSearchIndex = 0;
    SearchNextPort();
}

void TMainForm::MenuSerialManClick()
{
    SerialForm->ShowModal();
}
