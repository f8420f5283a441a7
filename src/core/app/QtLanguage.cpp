/*
 * Maps a language section name to a QLocale and, unless that is English or unknown to Qt, loads
 * Qt's qtbase translation for it and installs it in the application.
 */
#include "app/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtLanguage {

QLocale locale(const QString& language)
{
    // Locale names are lower case; the section names are written "Hu", "En".
    const QLocale named(language.toLower());
    // An unknown name, or one in the default locale's own language, gives the default locale
    // itself, so its country is kept too.
    if (named.language() == QLocale::C || named.language() == QLocale().language())
        return QLocale();
    return named;
}

QTranslator* install(const QString& language, QObject* owner)
{
    const QLocale chosen = locale(language);
    if (chosen.language() == QLocale::English || chosen.language() == QLocale::C)
        return nullptr;
    auto* translator = new QTranslator(owner);
    if (!translator->load(chosen, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that finds no qtbase file is deleted at once rather than left with its
        // owner.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace QtLanguage
