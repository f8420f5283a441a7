#pragma once

class QApplication;

// Creates the windows and runs the message loop; returns the exit status.
int RunProgram(QApplication& app);
