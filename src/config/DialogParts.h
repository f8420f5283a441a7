#pragma once

#include <QColor>
#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The background of an edit (and its text colour when given); an invalid
// colour gives back the window's own.
void SetEditColour(QLineEdit* edit, const QColor& colour, const QColor& text = {});
QColor EditColour(const QLineEdit* edit);

// Controls of the dialogs built in code, each named as its member.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int maxLength = 32767);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text);
// An edit given a field's text from the sign (control characters as their codes):
// room for the codes while it holds more than the field's `width`, the field's
// width again as soon as what the user made of it fits, so nothing typed is cut.
void ShowSignText(QLineEdit* edit, const QString& shown, int width);
// A control's caption as a field's name in a message: no mnemonic, no colon.
QString FieldName(const QString& caption);
// The row of buttons at the foot of a dialog: `leading` on the left, `trailing` on the right.
QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> leading, std::initializer_list<QPushButton*> trailing);
