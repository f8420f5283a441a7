#pragma once

#include <QString>

struct MainFormTexts;
struct RadarFirmwareLoad;

// The box for a radar firmware file the reader refused: the file is not a valid
// radar firmware file, and why, in the user's language.
QString RadarFirmwareRefusalText(const MainFormTexts& texts, const RadarFirmwareLoad& load, const QString& path);
