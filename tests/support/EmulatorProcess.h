#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs tools/sign-emulator for a test: in its own temporary folder, with a
// scenario and extra arguments; stops it when destroyed. See docs/EMULATOR.md.
class EmulatorProcess {
public:
    enum class Direction { ToSign, FromSign };

    // One frame line of the log: RX (to the sign) or TX (one write from the sign).
    struct Frame {
        qint64 ms = 0;
        Direction direction = Direction::ToSign;
        QString code;      // command or reply code as logged
        QByteArray bytes;  // as on the line
    };

    // One line of the log, split.
    struct LogLine {
        qint64 ms = 0;
        QString tag;
        QString rest;  // everything after the tag
    };

    // Starts at once; isReady() tells whether the link came up in time.
    explicit EmulatorProcess(const QString& scenario = {}, const QStringList& extraArgs = {}, int startTimeoutMs = 10000);
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    bool isReady() const { return m_ready; }
    QString errorString() const { return m_error; }

    QString dirPath() const;
    QString linkPath() const;       // give this to the program as its port
    QString logPath() const;
    QString controlPath() const;
    QString savedStatePath() const;  // --save-state

    // Sends one control line and waits (bounded) until the emulator has carried it out.
    bool sendControl(const QString& line, int timeoutMs = 5000);

    QList<LogLine> logLines() const;
    QList<LogLine> logLines(const QString& tag) const;
    QList<Frame> frames() const;
    QList<Frame> frames(Direction direction) const;

    // Bounded wait for a log line whose "TAG rest" text matches.
    bool waitForLog(const QRegularExpression& pattern, int timeoutMs = 5000) const;
    // Bounded wait until at least `count` frames went in `direction`.
    bool waitForFrames(Direction direction, int count, int timeoutMs = 5000) const;

    // Writes the sign's state through the control channel and returns its text.
    QString saveState(int timeoutMs = 5000);

    // SIGTERM and a bounded wait; true when it ended with exit code 0.
    bool stop(int timeoutMs = 10000);
    QProcess& process() { return *m_process; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    bool m_ready = false;
    QString m_error;
    int m_controlsSent = 0;
};
