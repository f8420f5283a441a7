/*
 * Rewrites sign texts for display and logging, showing control characters as bracketed hex codes,
 * and detects such codes in a text.
 */
#include "link/SignText.h"

#include <QRegularExpression>

namespace SignText {

QString visible(QStringView text, LineBreaks lineBreaks)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone CR is no line break; it falls to the control branch and shows as "[0x0D]".
        const bool lineBreak = c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n');
        // In Code mode a line feed is a control character too, so it shows as "[0x0A]".
        if (lineBreak && lineBreaks != LineBreaks::Code) {
            if (c == u'\r')
                ++i;  // CR LF is one line break
            shown += lineBreaks == LineBreaks::Keep ? u'\n' : u' ';
        } else if (c.category() == QChar::Other_Control) {
            // Byte 0x07 becomes "[0x07]": upper-case hex, padded to two digits.
            shown += QStringLiteral("[0x%1]").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

bool holdsCode(QStringView text)
{
    // Matches anywhere, in either case, so typed text such as "[0x4a]" also counts.
    static const QRegularExpression code(QStringLiteral("\\[0x[0-9A-Fa-f]{2}\\]"));
    return code.match(text).hasMatch();
}

} // namespace SignText
