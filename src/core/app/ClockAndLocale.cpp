#include "app/ClockAndLocale.h"

#include <QRegularExpression>

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
QtLocaleFormats systemLocale;

Clock* currentClock = &systemClock;
LocaleFormats* currentLocale = &systemLocale;

} // namespace

QLocale QtLocaleFormats::locale() const
{
    return fixed_ ? *fixed_ : QLocale::system();
}

QString QtLocaleFormats::shortDateFormat() const
{
    return locale().dateFormat(QLocale::ShortFormat);
}

QString QtLocaleFormats::timeFormat() const
{
    // The long format carries the seconds, and also a time zone that no time display here wants.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    QString format = locale().timeFormat(QLocale::LongFormat);
    format.remove(zone);
    return format.trimmed();
}

QString QtLocaleFormats::timeSeparator() const
{
    // Qt has no direct query; the first non-letter of the time format is the separator.
    const QString format = timeFormat();
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return QStringLiteral(":");
}

QString QtLocaleFormats::listSeparator() const
{
    // Locales with a decimal comma list with ';', as the desktop does.
    return locale().decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
}

QString QtLocaleFormats::decimalSeparator() const
{
    return locale().decimalPoint();
}

namespace Services {

Clock& clock() { return *currentClock; }
LocaleFormats& locale() { return *currentLocale; }

void setClock(Clock* clock) { currentClock = clock ? clock : &systemClock; }
void setLocale(LocaleFormats* locale) { currentLocale = locale ? locale : &systemLocale; }

} // namespace Services
