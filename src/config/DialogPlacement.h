#pragma once

class QWidget;

// Puts a window in the middle of the main window (halves cut toward zero).
void CentreOnMainWindow(QWidget* window);
