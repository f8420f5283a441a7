#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class ReplyPayload;

// Texts the sign keeps in fixed-width fields: single-byte characters (the code
// page), zero filled after the text; a text as long as its field has no zero.

// Writes text into bytes[at, at + width), cut to the width.
void PutFixedText(QByteArray& bytes, int at, int width, const QString& text);
// Writes a field's bytes into bytes[at, at + width), cut to the width, zero filled.
void PutFixedBytes(QByteArray& bytes, int at, int width, QByteArrayView field);
// The text of a field up to its first zero byte or its full width.
QString FixedText(const ReplyPayload& reply, int at, int width);
QString FixedText(QByteArrayView field);

// A field as read from the sign and as an edit shows it: a control character
// shows as its code ("[0x0D]"), which is never written back as text. What the
// user left as shown goes back as the text read, byte for byte up to its first
// zero (what the sign held behind that zero is no text: the field is zero filled
// again); what was typed goes back as typed, unless it still holds such a code.
struct ReadTextField
{
    QByteArray Bytes;  // the text as read, up to its first zero; null while nothing was read
    QString Shown;     // its text with every control character as its code

    static ReadTextField Of(QByteArrayView field);
    // The text as the sign holds it, up to the first zero byte.
    QString Text() const;
    // Whether the edit still holds what it was given.
    bool IsShownBy(const QString& edited) const;
    // The field's bytes for what the edit holds; nullopt when it holds a code.
    std::optional<QByteArray> BytesToWrite(const QString& edited) const;
};
