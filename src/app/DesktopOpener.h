#pragma once

#include <QUrl>

#include <functional>

class QObject;

// Hands a URL or a file to the desktop's program for it. Through `xdg-open`
// where there is one, whose exit status says whether a program took it (the
// start alone says nothing: it also starts when no program opens the file);
// elsewhere through Qt, which can only tell whether its opener started.
// `opened` hears the result once, from the event loop for `xdg-open`, and
// never once `context` is gone.
void OpenWithDesktop(const QUrl& url, const QObject* context, std::function<void(bool opened)> opened);
