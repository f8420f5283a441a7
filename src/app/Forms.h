#pragma once

// Creates the program's 22 windows once, in their fixed order, the main window
// first; each global points at its window before the window's FormCreate runs.
void CreateAllForms();

// Frees them in reverse order and clears the globals.
void FreeAllForms();
