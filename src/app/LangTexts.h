#pragma once

#include "app/WinIniFile.h"

#include <QSet>
#include <QString>

class QAction;
class QWidget;

// The texts of one window from Lang.ini beside the program: the section named by
// [Lang] Lang (default "En"), one key per control or message, the design-time
// caption or a built-in text as default. Windows read their texts once, when
// they are created.
class LangTexts
{
public:
    LangTexts();

    static QString filePath();
    static bool fileExists();

    // The section in use as the file names it ("En", "Hu", ...).
    QString language() const { return language_; }

    QString text(const QString& key, const QString& defaultText) const;
    int integer(const QString& key, int defaultValue) const;
    // A text whose key the sign decides (a prefix and a state number): the file may
    // hold some of them, so such keys are not counted among the keys read.
    QString reportedText(const QString& key, const QString& defaultText) const;

    // Caption of a label, button, check box, group box or window from its key,
    // its current caption as default, with an optional suffix such as ":".
    void caption(QWidget* control, const QString& key, const QString& suffix = {}) const;
    void caption(QAction* item, const QString& key) const;

    // Every key of the language section that any window has asked for since start.
    static QSet<QString> keysRead();

private:
    WinIniFile file_;
    QString language_;
};
