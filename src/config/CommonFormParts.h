#pragma once

// Small pieces shared by the source files of the general-parameters dialog.
#include "config/GridRows.h"

#include <QLineEdit>
#include <QString>

#include <optional>

namespace CommonFormParts {

// The modes every sign has; 16 and 17 are offered by radar and firmware.
inline constexpr int BaseModes = 16;

// A mode's entry in the mode list: the language's word for a mode and its number.
inline QString modeName(const QString& mode, int index)
{
    return mode + QLatin1Char(' ') + QString::number(index);
}

inline std::optional<int> editInt(const QLineEdit* edit)
{
    return GridRows::CellInt(edit->text());
}

inline QString withoutColon(QString text)
{
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace CommonFormParts
