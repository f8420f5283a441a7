#pragma once

#include <QLocale>
#include <QString>

class QObject;
class QTranslator;

// Qt's own texts (the Yes/No/Cancel buttons, the file dialogs) and the calendars
// follow the language chosen in Lang.ini rather than the desktop's.
namespace QtLanguage {

// The locale of a language section name ("Hu": Hungarian). The default locale
// when the name is no language Qt knows, or the default locale's own language.
QLocale locale(const QString& language);

// Installs Qt's translations of the language, from the folder Qt keeps them in,
// in the application; `owner` owns them, and they go out of use with it. Null
// for English, Qt's own language, and when they are not installed.
QTranslator* install(const QString& language, QObject* owner);

} // namespace QtLanguage
