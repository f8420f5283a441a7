#include "app/DesktopOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <utility>

void OpenWithDesktop(const QUrl& url, const QObject* context, std::function<void(bool opened)> opened)
{
    const auto tell = [opened = std::move(opened)](bool result) {
        if (opened)
            opened(result);
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        tell(QDesktopServices::openUrl(url));
        return;
    }
    // Owned by the application: an opener still waiting for the program it started
    // is ended with this one (the program it started goes on).
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    // Its complaints ("no method available for opening ...") belong beside the program's own.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const QObject* receiver = context ? context : process;
    // One answer, whichever of the two comes first.
    auto answered = std::make_shared<bool>(false);
    const auto answer = [tell, answered](bool result) {
        if (!std::exchange(*answered, true))
            tell(result);
    };
    QObject::connect(process, &QProcess::finished, receiver,
                     [answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, receiver, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(false);
    });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start();
}
