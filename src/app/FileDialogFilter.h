#pragma once

#include <QString>

// A filter in the designed form "Text|*.ext;*.ex2|Text|*.*" as Qt's file
// dialogs take it: "Text (*.ext *.ex2);;Text (*.*)". Each entry shows its own
// patterns; a pattern is matched in upper and lower case, as the designed
// platform matched names without regard to case. Text without '|' is returned
// as it is.
QString QtFileFilter(const QString& designedFilter);
