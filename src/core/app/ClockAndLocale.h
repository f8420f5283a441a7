#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
};

// The user's locale as the program uses it. Formats use Qt's date/time pattern letters.
class LocaleFormats
{
public:
    virtual ~LocaleFormats() = default;
    virtual QString shortDateFormat() const = 0;
    virtual QString timeFormat() const = 0;
    virtual QString timeSeparator() const = 0;
    virtual QString listSeparator() const = 0;
    // The decimal separator of numbers the user types ("." or ",").
    virtual QString decimalSeparator() const { return QStringLiteral("."); }
};

// The formats of a Qt locale: by default the system's, as it is at each call.
class QtLocaleFormats : public LocaleFormats
{
public:
    QtLocaleFormats() = default;
    explicit QtLocaleFormats(const QLocale& locale) : fixed_(locale) {}
    QString shortDateFormat() const override;
    QString timeFormat() const override;
    QString timeSeparator() const override;
    QString listSeparator() const override;
    QString decimalSeparator() const override;

private:
    QLocale locale() const;
    std::optional<QLocale> fixed_;
};

// The services that need no desktop; the prompter is in app/Services.h.
namespace Services {
Clock& clock();
LocaleFormats& locale();

// Replace a service (tests); nullptr restores the system's one. The caller keeps ownership.
void setClock(Clock* clock);
void setLocale(LocaleFormats* locale);
} // namespace Services
