#pragma once

class QDateTimeEdit;

// The user's locale formats on date and time pickers. Where the locale gives
// none, a picker keeps the format it has.
namespace PickerFormats {

void useLocaleDate(QDateTimeEdit* picker);
// Without seconds; the picker's own format stands in when the locale's cannot be cut.
void useLocaleTime(QDateTimeEdit* picker);

} // namespace PickerFormats
