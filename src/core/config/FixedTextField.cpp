/*
 * Moves texts between the sign's zero-filled fixed-width fields and Qt strings through the code
 * page. PutFixedText encodes a text and hands its bytes to PutFixedBytes, and FixedText reads a
 * field up to its first zero. ReadTextField keeps a field's bytes as read beside their shown form,
 * so that BytesToWrite can return the original bytes for an edit the user left untouched.
 */
#include "config/FixedTextField.h"

#include "app/CodePage.h"
#include "link/ReplyPayload.h"
#include "link/SignText.h"

void PutFixedText(QByteArray& bytes, int at, int width, const QString& text)
{
    PutFixedBytes(bytes, at, width, CodePage::fromUnicode(text));
}

void PutFixedBytes(QByteArray& bytes, int at, int width, QByteArrayView field)
{
    // The target must already reach at + width; an index past the field's end writes a zero, so a
    // short field is zero filled and a long one is cut.
    for (int i = 0; i < width; ++i)
        bytes[at + i] = i < field.size() ? field[i] : '\0';
}

QString FixedText(const ReplyPayload& reply, int at, int width)
{
    return FixedText(reply.mid(at, width));
}

QString FixedText(QByteArrayView field)
{
    const qsizetype zero = field.indexOf('\0');
    return CodePage::toUnicode(zero >= 0 ? field.first(zero) : field);
}

ReadTextField ReadTextField::Of(QByteArrayView field)
{
    const qsizetype zero = field.indexOf('\0');
    // Never null, also when the text is empty: something was read.
    QByteArray text = (zero >= 0 ? field.first(zero) : field).toByteArray();
    if (text.isNull())
        text = QByteArray("");
    const QString shown = SignText::visible(CodePage::toUnicode(text));
    return {std::move(text), shown};
}

QString ReadTextField::Text() const
{
    return FixedText(Bytes);
}

bool ReadTextField::IsShownBy(const QString& edited) const
{
    return !Bytes.isNull() && edited == Shown;
}

std::optional<QByteArray> ReadTextField::BytesToWrite(const QString& edited) const
{
    // Checked first, so an untouched edit goes back byte for byte even when its shown form holds a
    // code such as "[0x0D]".
    if (IsShownBy(edited))
        return Bytes;
    if (SignText::holdsCode(edited))
        return std::nullopt;
    return CodePage::fromUnicode(edited);
}
