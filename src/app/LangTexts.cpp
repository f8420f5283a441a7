/*
 * Reads window texts and numbers from Lang.ini in the program folder, from the section named by
 * [Lang] Lang, which defaults to "En". text and integer record each key they read in a
 * process-wide set that keysRead returns, while reportedText reads the same way without recording.
 * caption picks the control's kind and uses its current text as the default.
 */
#include "app/LangTexts.h"

#include "app/ProgramFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace {

QSet<QString>& readKeys()
{
    // A function-local static, so one set is shared by every LangTexts and built on first use.
    static QSet<QString> keys;
    return keys;
}

} // namespace

LangTexts::LangTexts()
    : file_(filePath())
{
    language_ = file_.readString(QStringLiteral("Lang"), QStringLiteral("Lang"), QStringLiteral("En"));
}

QString LangTexts::filePath()
{
    return ProgramFolder::file(QStringLiteral("Lang.ini"));
}

bool LangTexts::fileExists()
{
    return QFile::exists(filePath());
}

QString LangTexts::text(const QString& key, const QString& defaultText) const
{
    readKeys().insert(key);
    return file_.readString(language_, key, defaultText);
}

QString LangTexts::reportedText(const QString& key, const QString& defaultText) const
{
    return file_.readString(language_, key, defaultText);
}

int LangTexts::integer(const QString& key, int defaultValue) const
{
    readKeys().insert(key);
    return file_.readInteger(language_, key, defaultValue);
}

void LangTexts::caption(QWidget* control, const QString& key, const QString& suffix) const
{
    // Tested in this order: any other widget gets its window title set, and a null control is left
    // alone.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text(key, label->text()) + suffix);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text(key, button->text()) + suffix);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text(key, group->title()) + suffix);
    else if (control)
        control->setWindowTitle(text(key, control->windowTitle()) + suffix);
}

void LangTexts::caption(QAction* item, const QString& key) const
{
    item->setText(text(key, item->text()));
}

QSet<QString> LangTexts::keysRead()
{
    return readKeys();
}
