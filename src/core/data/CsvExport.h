#pragma once

#include <QString>

// The export's separator choices.
namespace CsvExport {

// The items of the separator choice stand for ";", "," and the tab character,
// whatever their texts say.
QString SeparatorOfChoice(int index);

// The item that matches a list separator: its first character decides.
int ChoiceOfSeparator(const QString& listSeparator);

// The locale's list separator as the export keeps it: at most 3 characters.
QString LocaleSeparator(const QString& listSeparator);

} // namespace CsvExport
