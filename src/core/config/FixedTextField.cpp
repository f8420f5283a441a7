#include "config/FixedTextField.h"

#include "app/CodePage.h"
#include "link/ReplyPayload.h"

void PutFixedText(QByteArray& bytes, int at, int width, const QString& text)
{
    const QByteArray encoded = CodePage::fromUnicode(text).left(width);
    for (int i = 0; i < width; ++i)
        bytes[at + i] = i < encoded.size() ? encoded[i] : '\0';
}

QString FixedText(const ReplyPayload& reply, int at, int width)
{
    QByteArray field = reply.mid(at, width);
    const qsizetype zero = field.indexOf('\0');
    if (zero >= 0)
        field.truncate(zero);
    return CodePage::toUnicode(field);
}
