/*
 * Helpers for the dialogs built in code: labels, edits and buttons named after their members, edit
 * colours set through the palette, captions turned into field names for messages, a footer button
 * row, and sign text shown in an edit whose length limit follows a width stored on the edit as a
 * property. ShowSignText connects its limit-restoring handler only the first time it sees an edit,
 * so calling it again for the same edit only updates the stored width.
 */
#include "config/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPalette>
#include <QVariant>

#include <algorithm>

namespace {

// The presence of this property on an edit also marks that its textEdited handler is already
// connected.
const char* const FieldWidthProperty = "signTextFieldWidth";

} // namespace

void SetEditColour(QLineEdit* edit, const QColor& colour, const QColor& text)
{
    if (!colour.isValid()) {
        // A palette that resolves nothing: the edit follows its window again.
        edit->setPalette(QPalette());
        return;
    }
    QPalette palette = edit->palette();
    // All three colour groups are set, so the colour holds while the window is inactive or the
    // edit disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colour);
        if (text.isValid())
            palette.setColor(group, QPalette::Text, text);
    }
    edit->setPalette(palette);
}

QColor EditColour(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int maxLength)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default, giving the button focus does not make it the button that Enter
    // presses.
    b->setAutoDefault(false);
    return b;
}

void ShowSignText(QLineEdit* edit, const QString& shown, int width)
{
    if (!edit->property(FieldWidthProperty).isValid()) {
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const int fieldWidth = edit->property(FieldWidthProperty).toInt();
            // Example: width 20 and a shown text of 26 characters give a limit of 26; once the
            // edited text is 20 characters or fewer the limit drops back to 20, while a longer
            // edit keeps 26.
            if (text.size() <= fieldWidth)
                edit->setMaxLength(fieldWidth);
        });
    }
    edit->setProperty(FieldWidthProperty, width);
    // Never below the shown text's length, so setText cannot cut off the codes.
    edit->setMaxLength(std::max(width, static_cast<int>(shown.size())));
    edit->setText(shown);
}

QString FieldName(const QString& caption)
{
    // Example: "&Speed limit: " becomes "Speed limit".
    QString name = QString(caption).remove(QLatin1Char('&')).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> leading, std::initializer_list<QPushButton*> trailing)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : leading)
        row->addWidget(b);
    row->addStretch();
    for (QPushButton* b : trailing)
        row->addWidget(b);
    return row;
}
