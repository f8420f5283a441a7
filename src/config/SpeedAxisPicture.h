#pragma once

#include <QPixmap>
#include <QString>

// The speed-axis picture of the general-parameters dialog: the Hungarian one
// for the language section "Hu", the English one for every other.
QPixmap SpeedAxisPicture(const QString& language);
