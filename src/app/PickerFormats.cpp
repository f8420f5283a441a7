/*
 * Applies the locale's date or time format from Services to a picker, and leaves the picker's
 * format unchanged when the locale returns an empty one.
 */
#include "app/PickerFormats.h"

#include "app/Services.h"
#include "app/StartupFormats.h"

#include <QDateTimeEdit>

namespace PickerFormats {

void useLocaleDate(QDateTimeEdit* picker)
{
    if (const QString date = Services::locale().shortDateFormat(); !date.isEmpty())
        picker->setDisplayFormat(date);
}

void useLocaleTime(QDateTimeEdit* picker)
{
    const LocaleFormats& locale = Services::locale();
    // The picker's current format is passed along so timeWithoutSeconds can fall back to it when
    // the locale's format cannot be cut.
    if (const QString time = locale.timeFormat(); !time.isEmpty())
        picker->setDisplayFormat(
            StartupFormats::timeWithoutSeconds(time, locale.timeSeparator(), picker->displayFormat()));
}

} // namespace PickerFormats
