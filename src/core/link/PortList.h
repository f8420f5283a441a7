#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The ports a search tries, in order: the system's ports sorted (a number at the end
// counts as a number, so COM2 comes before COM10), then the names of extraPorts
// (';' between them, blanks around a name dropped, empty names skipped), as given.
QStringList PortSearchList(QStringList systemPorts, const QString& extraPorts);

// The environment variable that adds ports the system does not list (pseudo-terminals).
inline constexpr char ExtraPortsVariable[] = "SIGNDESK_EXTRA_PORTS";

// A list entry without its first CR LF pair.
QString BarePortName(QString entry);

// The port text a search or the port dialog opens: the bare name at 115200 baud, 8N1.
QString SearchPortText(const QString& bareName);
// What OpenSerialPort gets for a port text: the device prefix and the text.
QString PortDeviceText(const QString& portText);

// The probe 'Y' as a frame.
QByteArray ProbeFrame();
