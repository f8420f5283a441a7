#pragma once

#include <QString>

// A filter in the designed form "Text|*.ext;*.ex2|Text|*.*" as Qt's file
// dialogs take it: "Text (*.ext *.ex2);;Text (*.*)". Each entry shows its own
// patterns; a pattern is matched in upper and lower case, as the designed
// platform matched names without regard to case. Text without '|' is returned
// as it is.
QString QtFileFilter(const QString& designedFilter);

// Entry `index` (1 first) of a designed filter in Qt's form; empty when there is none.
QString QtFileFilterEntry(const QString& designedFilter, int index);

// The index (1 first) of a Qt filter entry within a designed filter; 0 when it is none of them.
int QtFileFilterIndex(const QString& designedFilter, const QString& entry);

// `path` with "." and `suffix` added when its file name has no dot, as a save
// dialog adds its default suffix.
QString WithDefaultSuffix(const QString& path, const QString& suffix);
