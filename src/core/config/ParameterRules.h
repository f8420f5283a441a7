#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The rules of the general-parameters dialog that need no window.
namespace ParameterRules {

// Upper bound of every speed: two-digit displays (digit configuration '1' or '2') show 99.
int SpeedCeiling(const QString& digitCode);

// The first thing wrong with the speeds, in the order the dialog asks about them.
enum class OrderFault {
    None,
    MaxBelowMin,       // refused outright
    LimitBelowMin,     // Si + Tr < Dmin, a question from here on
    LimitAboveFlash,   // Si + Tr > Fl
    FlashAboveMax,     // Fl > Dmax
    ToleranceTooHigh,  // Tr > 20
    DotFlashOutOfRange // Af above the ceiling and not 250 (only when the order holds)
};
struct Speeds
{
    int Min = 0, Max = 0, Limit = 0, SlowDown = 0, Flash = 0, DotFlash = 0;
};
OrderFault FindOrderFault(const Speeds& s, int speedCeiling);
// A value the sign keeps in one byte: 0..255. Anything else would reach it as
// another value (300 as 44), so it is refused, whatever the user answered.
bool FitsByte(int value);

// The light intensities on leaving one of their edits: the maximum stays at or
// above the minimum, both within 1..100. One rule for either edit, the other
// edit's text as it stands.
enum class IntensityEdit { Max, Min };
struct IntensityCheck
{
    QStringList Messages; // shown in this order
    QString Text;         // what the edit left holds afterwards
};
IntensityCheck CheckIntensity(IntensityEdit left, const QString& text, const QString& otherText);

// Modes 16 and 17 by the sign's radar type code (from its identification or its
// configuration block), its data collector code and its firmware number.
struct ModeOffers
{
    bool Mode16 = false;
    bool Mode17 = false;
};
ModeOffers OfferedModes(const QString& radarTypeCode, const QString& dataCollectorCode, int signVersionNumber);

// The header row of the mode table: caption lines and the speed bands the
// edits give. Texts are the edits' as they stand.
struct HeaderInput
{
    std::array<QString, 6> Captions;
    QString SpeedMin, SpeedLimit, SlowDown, SpeedFlash, SpeedMax;
};
std::array<QString, 6> ModeTableHeader(const HeaderInput& in);

// The characters an identification must not hold (it also names saved files).
const QString& ForbiddenCharacters();

} // namespace ParameterRules
