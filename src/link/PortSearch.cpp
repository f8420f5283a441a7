// Finding the sign: the system's ports, the start of the connection, the search
// steps, the probe's answer and the menu items of the search.
#include "link/ControllerLink.h"
#include "link/PortList.h"

#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "app/OperationProgress.h"
#include "app/Services.h"
#include "link/CommandCodes.h"
#include "link/ConnectionState.h"
#include "link/ReplyPayload.h"
#include "link/SerialPort.h"
#include "link/SignConnector.h"
#include "shell/SerialForm.h"

#include <QSerialPortInfo>

#include <algorithm>

// The system's port names and the extra names from the environment variable are merged by
// PortSearchList.
void SignConnector::ListSerialPorts(QStringList& list)
{
    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system.append(info.portName());
    list = PortSearchList(system, qEnvironmentVariable(ExtraPortsVariable));
}

// Takes the line for the connection and resets the search state. With AutoScan, no port is opened;
// the probe's timeout leads to ProbeNoAnswer, which starts the port search. A manual port that
// fails to open turns AutoScan on for the rest of the run.
void SignConnector::StartConnection()
{
    form_.Link().TakeLine(LineOperation::Connection);
    form_.Connection().PortSearchIndex = 0;
    form_.Connection().PortSearchActive = true;
    form_.Connection().PortSearchCancelled = false;
    form_.TimeOut.setInterval(form_.Connection().AutoSearchTimeout);
    if (form_.Connection().AutoScan) {
        // The first expiry starts the search; no port is open until then.
        form_.MenuPortSearch->setChecked(true);
        form_.Link().SetAwaitedReply(Reply::ProbeAnswer);
    } else {
        form_.Connection().PortHandle = OpenSerialPort(PortDeviceText(form_.Connection().PortName));
        if (!form_.Connection().PortHandle) {
            // Until the program ends; the menu mark, saved at the end, stays as it was.
            form_.Link().SetAwaitedReply(Reply::ProbeAnswer);
            form_.Connection().AutoScan = true;
        }
    }
    SendProbe(form_.Connection().AutoSearchTimeout);
    form_.LabelIdent->setText(QStringLiteral("..."));
}

// Tries the ports of the serial combo box in order from PortSearchIndex, skipping those that fail
// to open. It returns true once a probe is out. When the list runs out, it gives back the line,
// tells the user and resets the index to 0.
bool SignConnector::SearchNextPort()
{
    OperationProgress& progress = form_.Progress();
    progress.SetLayout(ProgressLayout::Search);
    progress.Show();
    form_.Connection().PortSearchActive = true;
    form_.Link().TakeLine(LineOperation::Connection);
    // The index is one byte: past 255 entries it would start again and never end.
    const int count = std::min(SerialForm->SerialComboBox->count(), 255);
    for (;;) {
        if (form_.Connection().PortSearchIndex >= count) {
            form_.Connection().PortSearchActive = false;
            form_.Link().GiveBackLine(LineOperation::Connection);
            progress.Close();
            form_.SetStatusText(form_.Texts().StatusTimeout);
            form_.Prompts().message(form_.Texts().SignNotFoundMsg);
            form_.Connection().PortSearchIndex = 0;
            return false;
        }
        const QString bare = BarePortName(SerialForm->SerialComboBox->itemText(form_.Connection().PortSearchIndex));
        form_.Connection().PortName = SearchPortText(bare);
        // Only one handle is kept, so the previous port is closed before the next one opens.
        CloseSerialPort(form_.Connection().PortHandle);
        form_.Connection().PortHandle = OpenSerialPort(PortDeviceText(form_.Connection().PortName));
        // The index moves on before the open check, so the next call resumes after this port
        // whether or not it opened.
        ++form_.Connection().PortSearchIndex;
        if (!form_.Connection().PortHandle)
            continue;
        progress.SetLabel(progress.Text(ProgressText::SearchDevice) + QStringLiteral(": ") + bare);
        form_.Link().SetAwaitedReply(Reply::ProbeAnswer);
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

// Saves the answering port in the settings. Clearing IdentReadByUser makes the identification go
// on to the settings read instead of a message.
void SignConnector::ReplyProbeAnswer(const ReplyPayload&)
{
    form_.Connection().PortSearchActive = false;
    form_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("Port"), form_.Connection().PortName);
    form_.Progress().Close();
    form_.WriteLog(QStringLiteral("Sign found on port: ") + form_.Connection().PortName + QStringLiteral("\r\n"));
    form_.Link().Exchange().IdentReadByUser = false;
    RequestIdentification();
}

// Runs on a probe timeout. A manual port ends the search with the not-found message. AutoScan
// tries the next port unless the search was cancelled. Both ending paths share the tail below.
void SignConnector::ProbeNoAnswer()
{
    form_.Link().EndExchange();
    form_.TimeOut.setEnabled(false);
    form_.Link().SetAwaitedReply(0);
    form_.TimeOut.setInterval(form_.Connection().AutoSearchTimeout);
    CloseSerialPort(form_.Connection().PortHandle);
    if (!form_.Connection().AutoScan) {
        form_.Connection().PortSearchActive = false;
        form_.Progress().Close();
        form_.WriteLog(QStringLiteral("Manual port selection timeout ('y')\r\n"));
    } else if (!form_.Connection().PortSearchCancelled) {
        SearchNextPort();
        return;
    }
    form_.Connection().PortSearchActive = false;
    form_.Connection().PortSearchCancelled = false;
    form_.SetStatusText(form_.Texts().StatusTimeout);
    form_.Link().ResetTimeout();
    form_.Connection().PortSearchIndex = 0;
    form_.WriteLog(QStringLiteral("Sign search aborted ('y')\r\n"));
    form_.Prompts().message(form_.Texts().SignNotFoundMsg);
}

// Only raises the flag, which ProbeNoAnswer acts on at the next probe timeout.
void SignConnector::CancelSearch()
{
    if (form_.Connection().PortSearchActive)
        form_.Connection().PortSearchCancelled = true;
}

void TMainForm::MenuSerialSearchClick()
{
    // ResetLinkState also clears PortSearchCancelled, so a cancel from an earlier search cannot
    // stop this one.
    Connector().ResetLinkState();
    Connection().PortSearchActive = true;
    Connection().PortSearchIndex = 0;
    Connector().SearchNextPort();
}

void TMainForm::MenuSerialManClick()
{
    SerialForm->ShowModal();
}
