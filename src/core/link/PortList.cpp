/*
 * Builds the ordered list of ports a search tries, and the texts and frame each try uses.
 * PortSearchList sorts the system's names by stem and trailing number, then appends the extra
 * names. SearchPortText adds the line settings, PortDeviceText adds the device prefix, and
 * ProbeFrame wraps the probe command.
 */
#include "link/PortList.h"

#include "link/CommandCodes.h"
#include "link/ControllerFrame.h"

#include <algorithm>
#include <utility>

namespace {

// Name without a trailing number, and that number (-1 without one).
std::pair<QString, qint64> splitTrailingNumber(const QString& name)
{
    // Walks back over trailing digits: "COM10" leaves digits at 3, giving stem "COM" and number
    // 10.
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit())
        --digits;
    const QString tail = name.mid(digits);
    bool ok = false;
    // Tails over 18 digits are not parsed, so toLongLong cannot overflow; like a name without
    // digits, they get -1.
    const qint64 number = tail.size() <= 18 ? tail.toLongLong(&ok) : -1;
    return {name.left(digits), ok ? number : -1};
}

} // namespace

QStringList PortSearchList(QStringList systemPorts, const QString& extraPorts)
{
    // Compares by stem, then number, then whole text, so COM2 (2) sorts before COM10 (10), and
    // "COM01" and "COM1" (both 1) still get a fixed order.
    std::stable_sort(systemPorts.begin(), systemPorts.end(), [](const QString& a, const QString& b) {
        const auto [stemA, numberA] = splitTrailingNumber(a);
        const auto [stemB, numberB] = splitTrailingNumber(b);
        if (stemA != stemB)
            return stemA < stemB;
        if (numberA != numberB)
            return numberA < numberB;
        return a < b;
    });
    // Extras are appended after sorting, so they keep their given order and come last; a name
    // already listed by the system is not removed.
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
    // If framing fails, the probe is an empty array.
    return buildControllerFrame(QByteArray(1, static_cast<char>(Cmd::Probe))).value_or(QByteArray());
}

QString BarePortName(QString entry)
{
    // Only the first CR LF is removed, wherever it stands; a lone CR or LF stays.
    const qsizetype crlf = entry.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0)
        entry.remove(crlf, 2);
    return entry;
}
