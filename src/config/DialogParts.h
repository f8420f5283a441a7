#pragma once

#include <QColor>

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
// The row of buttons at the foot of a dialog: `leading` on the left, `trailing` on the right.
QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> leading, std::initializer_list<QPushButton*> trailing);
