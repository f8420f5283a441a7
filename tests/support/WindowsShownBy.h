#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// A window an action showed: its class and where its frame stood.
struct ShownWindow
{
    QString className;
    QRect frame;
};

// The top-level windows that `action` shows and `counts` accepts, with where each came
// up; each is closed once seen, a modal one from inside its own loop.
inline QList<ShownWindow> WindowsShownBy(const std::function<void()>& action,
                                         const std::function<bool(QWidget*)>& counts)
{
    QList<ShownWindow> seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || !counts(window))
                continue;
            seen.append({QString::fromLatin1(window->metaObject()->className()), window->frameGeometry()});
            window->close();
        }
    });
    watch.start();
    action();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    watch.stop();
    return seen;
}
