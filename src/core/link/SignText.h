#pragma once

// Texts that come from the sign (identifier, radar information, modem fields)
// as they are shown and logged. A control character from the line would end a
// log entry early, break a line or hide in a box, so it shows as its code.
#include <QString>
#include <QStringView>

namespace SignText {

// What becomes of a line feed (or CR LF): a text of several lines keeps it in a
// box and turns it into a blank in the log; a one-line field shows its code.
enum class LineBreaks { Code, Keep, Blank };

// Every control character as "[0x0D]", line feeds as asked.
QString visible(QStringView text, LineBreaks lineBreaks = LineBreaks::Code);

// Whether a text holds a character's code as visible() shows it: such a text
// is what was shown, never what is to be written to the sign.
bool holdsCode(QStringView text);

} // namespace SignText
