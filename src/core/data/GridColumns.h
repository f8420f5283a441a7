#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The widths of the data table's columns: each at least as wide as its header
// and, for column 0, its widest date text in the current font.
namespace GridColumns {

// Texts that cell 0 takes in the user's formats, the widest among them: every
// month (a month's name may be the widest part), two-digit days, and hours of
// both halves of the day with two digits.
QStringList DateSamples(const std::function<QString(double)>& gridText);

// The marker of a restart row, in cell 1: its column is made wide enough for it.
inline constexpr char16_t RestartMarker[] = u"Restart";

} // namespace GridColumns
