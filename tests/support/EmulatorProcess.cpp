/*
 * Runs the sign emulator as a child process inside a temporary folder and reads back what it did
 * from the log file it writes there. The constructor passes the link, log, control and saved-state
 * paths within that folder. When a scenario is given it writes it to a file, then waits for the
 * START log line. Every later query rereads the whole log from disk. Control lines are written to
 * the control path and matched to CONTROL answers by count, so m_controlsSent must grow by one for
 * each line written. The destructor stops the process.
 */
#include "support/EmulatorProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#ifndef SIGNDESK_EMULATOR_PATH
#error "SIGNDESK_EMULATOR_PATH must name the sign-emulator binary"
#endif

namespace {

EmulatorProcess::LogLine splitLine(const QString& line)
{
    // A line without a space yields ms 0 with an empty tag and rest.
    EmulatorProcess::LogLine out;
    const qsizetype first = line.indexOf(' ');
    if (first < 0) return out;
    // A non-numeric time reads as 0.
    out.ms = line.left(first).toLongLong();
    const qsizetype second = line.indexOf(' ', first + 1);
    // With no second space, mid with -1 takes the rest of the line as the tag: "120 START" gives
    // ms 120, tag "START", empty rest, while "150 RX k 0a" gives tag "RX" and rest "k 0a".
    out.tag = line.mid(first + 1, second < 0 ? -1 : second - first - 1);
    out.rest = second < 0 ? QString() : line.mid(second + 1);
    return out;
}

}  // namespace

EmulatorProcess::EmulatorProcess(const QString& scenario, const QStringList& extraArgs, int startTimeoutMs)
    : m_process(std::make_unique<QProcess>())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QStringList args{QStringLiteral("--link"), linkPath(), QStringLiteral("--log"), logPath(),
                     QStringLiteral("--control"), controlPath(), QStringLiteral("--save-state"), savedStatePath()};
    // The default argument is a null string, so no scenario file is written; an empty but non-null
    // string still writes an empty file and passes it.
    if (!scenario.isNull()) {
        const QString file = m_dir.filePath(QStringLiteral("scenario.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(scenario.toUtf8()) < 0) {
            m_error = QStringLiteral("cannot write the scenario");
            return;
        }
        f.close();
        args << QStringLiteral("--scenario") << file;
    }
    args << extraArgs;

    // The emulator's stderr goes to the test's own stderr.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(SIGNDESK_EMULATOR_PATH), args);
    if (!m_process->waitForStarted(startTimeoutMs)) {
        m_error = QStringLiteral("emulator did not start: ") + m_process->errorString();
        return;
    }
    // The link and the FIFO are made before the START line is logged.
    m_ready = QTest::qWaitFor(
        [this] {
            // Stops waiting at once if the process has already ended.
            return m_process->state() != QProcess::Running || !logLines(QStringLiteral("START")).isEmpty();
        },
        startTimeoutMs);
    // The wait may have ended because the process quit, so the state is checked again, along with
    // the link file itself.
    m_ready = m_ready && m_process->state() == QProcess::Running && QFileInfo::exists(linkPath());
    if (!m_ready) m_error = QStringLiteral("emulator did not come up; exit code %1").arg(m_process->exitCode());
}

EmulatorProcess::~EmulatorProcess()
{
    stop();
}

QString EmulatorProcess::dirPath() const
{
    return m_dir.path();
}

QString EmulatorProcess::linkPath() const
{
    return m_dir.filePath(QStringLiteral("sign"));
}

QString EmulatorProcess::logPath() const
{
    return m_dir.filePath(QStringLiteral("frames.log"));
}

QString EmulatorProcess::controlPath() const
{
    return m_dir.filePath(QStringLiteral("control"));
}

QString EmulatorProcess::savedStatePath() const
{
    return m_dir.filePath(QStringLiteral("state-out.txt"));
}

bool EmulatorProcess::sendControl(const QString& line, int timeoutMs)
{
    if (m_process->state() != QProcess::Running) return false;
    const QByteArray path = QFile::encodeName(controlPath());
    // Opening a FIFO for writing with O_NONBLOCK fails when no reader has it open, instead of
    // blocking.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    // A partial write counts as a failure.
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    ::close(fd);
    if (!written) return false;
    // Each control line is answered by exactly one CONTROL line, in order.
    const int index = m_controlsSent++;
    bool ok = false;
    const bool answered = QTest::qWaitFor(
        [&] {
            const auto answers = logLines(QStringLiteral("CONTROL"));
            if (answers.size() <= index) return false;
            // The answer is taken as success only when its text starts with "ok ".
            ok = answers.at(index).rest.startsWith(QStringLiteral("ok "));
            return true;
        },
        timeoutMs);
    return answered && ok;
}

QList<EmulatorProcess::LogLine> EmulatorProcess::logLines() const
{
    QList<LogLine> out;
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly)) return out;
    // The whole file is read again on each call.
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Only whole lines: the last piece may still be in the making.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) out << splitLine(QString::fromUtf8(lines.at(i)));
    return out;
}

QList<EmulatorProcess::LogLine> EmulatorProcess::logLines(const QString& tag) const
{
    QList<LogLine> out;
    for (const LogLine& l : logLines())
        if (l.tag == tag) out << l;
    return out;
}

QList<EmulatorProcess::Frame> EmulatorProcess::frames() const
{
    QList<Frame> out;
    for (const LogLine& l : logLines()) {
        // Only RX and TX lines are frames; every other tag is skipped.
        if (l.tag != QLatin1String("RX") && l.tag != QLatin1String("TX")) continue;
        Frame f;
        f.ms = l.ms;
        f.direction = l.tag == QLatin1String("RX") ? Direction::ToSign : Direction::FromSign;
        // The rest is the code, a space, then the bytes in hex; without a space the whole rest
        // becomes both the code and the hex text.
        const qsizetype space = l.rest.indexOf(' ');
        f.code = l.rest.left(space);
        f.bytes = QByteArray::fromHex(l.rest.mid(space + 1).toLatin1());
        out << f;
    }
    return out;
}

QList<EmulatorProcess::Frame> EmulatorProcess::frames(Direction direction) const
{
    QList<Frame> out;
    for (const Frame& f : frames())
        if (f.direction == direction) out << f;
    return out;
}

bool EmulatorProcess::waitForLog(const QRegularExpression& pattern, int timeoutMs) const
{
    return QTest::qWaitFor(
        [&] {
            for (const LogLine& l : logLines())
                if (pattern.match(l.rest.isEmpty() ? l.tag : l.tag + ' ' + l.rest).hasMatch()) return true;
            return false;
        },
        timeoutMs);
}

bool EmulatorProcess::waitForFrames(Direction direction, int count, int timeoutMs) const
{
    // Each poll rereads and reparses the whole log.
    return QTest::qWaitFor([&] { return frames(direction).size() >= count; }, timeoutMs);
}

QString EmulatorProcess::saveState(int timeoutMs)
{
    // Removed first, so that a file from an earlier save cannot be read as this one.
    QFile::remove(savedStatePath());
    if (!sendControl(QStringLiteral("save"), timeoutMs)) return {};
    QFile f(savedStatePath());
    // An empty string when the control failed or the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool EmulatorProcess::stop(int timeoutMs)
{
    // Already ended: reports only how it ended, with nothing sent.
    if (m_process->state() == QProcess::NotRunning)
        return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    m_process->terminate();
    // terminate sends SIGTERM; if the process does not end in time it is killed, and the result is
    // false whatever its exit.
    if (!m_process->waitForFinished(timeoutMs)) {
        m_process->kill();
        m_process->waitForFinished(timeoutMs);
        return false;
    }
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}
