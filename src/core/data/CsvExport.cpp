/*
 * Maps the export's separator choice to ";", "," or tab and back, and cuts a locale list separator
 * to the three characters kept.
 */
#include "data/CsvExport.h"

namespace CsvExport {

QString SeparatorOfChoice(int index)
{
    switch (index) {
    case 0: return QStringLiteral(";");
    case 1: return QStringLiteral(",");
    case 2: return QStringLiteral("\t");
    default: return {};
    }
}

int ChoiceOfSeparator(const QString& listSeparator)
{
    if (listSeparator.startsWith(u'\t'))
        return 2;
    if (listSeparator.startsWith(u','))
        return 1;
    return 0;
}

QString LocaleSeparator(const QString& listSeparator)
{
    return listSeparator.left(3);
}

} // namespace CsvExport
