#pragma once

#include <QByteArray>
#include <QString>

class ReplyPayload;

// Texts the sign keeps in fixed-width fields: single-byte characters (the code
// page), zero filled after the text; a text as long as its field has no zero.

// Writes text into bytes[at, at + width), cut to the width.
void PutFixedText(QByteArray& bytes, int at, int width, const QString& text);
// The text of a field up to its first zero byte or its full width.
QString FixedText(const ReplyPayload& reply, int at, int width);
