/*
 * Checks the general-parameter values without any window. Callers pass the edits' texts or numbers
 * as they stand. Each function returns a verdict, a replacement text or header captions, and none
 * keeps state between calls. Gating modes depends on GridRows, DataCollector and VersionGates.
 * OfferedModes passes its mode-16 answer into the mode-17 gate, so that order is fixed.
 */
#include "config/ParameterRules.h"

#include "config/GridRows.h"
#include "link/DataCollector.h"
#include "link/VersionGates.h"

namespace ParameterRules {

namespace {

// These are the ceilings for wide and two-digit displays. SpeedCeiling chooses between them.
constexpr int WideCeiling = 199;
constexpr int NarrowCeiling = 99;
constexpr int MaxSlowDown = 20;
// FindOrderFault accepts this dot-flash value even above the speed ceiling.
constexpr int DotFlashBlinking = 250;
constexpr int IntensityLowest = 1;
constexpr int IntensityHighest = 100;

// toInt gives 0 for a text that is not a number, so an empty or partial edit enters the header
// bands as 0.
int intOf(const QString& text)
{
    return text.toInt();
}

// Radar 3 is the DivoRedu radar: code 3 in the identification, or 'h' with the
// radar's own collector in the configuration block. Radars 4 and 5 ('b' in the
// block) have neither mode.
VersionGates::ModeRadar modeRadarOf(const QString& code, const QString& collector)
{
    using R = VersionGates::ModeRadar;
    // The 'h' code counts only together with the radar's collector. 'h' with any other collector
    // falls through to Other.
    if (code == QStringLiteral("\x03") || (code == QStringLiteral("h") && DataCollector::isRadarCollector(collector)))
        return R::Radar3;
    if (code == QStringLiteral("\x04") || code == QStringLiteral("\x05") || code == QStringLiteral("b"))
        return R::WithoutExtraModes;
    return R::Other;
}

} // namespace

int SpeedCeiling(const QString& digitCode)
{
    // Only the exact texts "1" and "2" narrow the ceiling to 99. Any other code, an empty one
    // included, gets 199.
    return digitCode == QStringLiteral("1") || digitCode == QStringLiteral("2") ? NarrowCeiling : WideCeiling;
}

// The checks run in a fixed order and the first one that fails is returned, so at most one fault
// is reported. Example: Min 30, Max 120, Limit 50, SlowDown 5, Flash 60 gives an upper bound of
// 55, which lies within 30..60, and Flash 60 is at most 120, so the result is None unless DotFlash
// breaks its rule.
OrderFault FindOrderFault(const Speeds& s, int speedCeiling)
{
    if (s.Max < s.Min)
        return OrderFault::MaxBelowMin;
    // Limit plus tolerance is the real top of the allowed band, and both the Min and the Flash
    // comparisons use it.
    const int upper = s.Limit + s.SlowDown;
    if (upper < s.Min)
        return OrderFault::LimitBelowMin;
    if (upper > s.Flash)
        return OrderFault::LimitAboveFlash;
    if (s.Flash > s.Max)
        return OrderFault::FlashAboveMax;
    if (s.SlowDown > MaxSlowDown)
        return OrderFault::ToleranceTooHigh;
    // This check is reached only when every ordering check has passed. The value 250 passes
    // whatever the ceiling is.
    if (s.DotFlash > speedCeiling && s.DotFlash != DotFlashBlinking)
        return OrderFault::DotFlashOutOfRange;
    return OrderFault::None;
}

// Both ends are inclusive: 255 fits, while 256 and -1 do not.
bool FitsByte(int value)
{
    return value >= 0 && value <= 0xFF;
}

IntensityCheck CheckIntensity(IntensityEdit left, const QString& text, const QString& otherText)
{
    const bool isMax = left == IntensityEdit::Max;
    const QString name = isMax ? QStringLiteral("Max") : QStringLiteral("Min");
    const int ownEnd = isMax ? IntensityHighest : IntensityLowest;
    IntensityCheck check{{}, text};
    // An empty edit stays empty with no message, and the other edit is not consulted.
    if (text.isEmpty())
        return check;
    // A text that is no integer becomes this edit's own end (100 for Max, 1 for Min) after the
    // 1-100 hint, so the value read next always exists.
    if (!GridRows::CellInt(check.Text)) {
        check.Messages << QStringLiteral("1-100");
        check.Text = QString::number(ownEnd);
    }
    const std::optional<int> other = GridRows::CellInt(otherText);
    const int value = *GridRows::CellInt(check.Text);
    // The other edit counts only when it reads as an integer. Example: leaving Max with 30 while
    // Min holds 50 adds "Max >= Min!" and takes Min's text 50.
    if (other && (isMax ? value < *other : value > *other)) {
        check.Messages << (isMax ? QStringLiteral("Max >= Min!") : QStringLiteral("Min <= Max!"));
        check.Text = otherText;
    }
    // The bounds are checked last, so a text copied from the other edit is clamped too. Several
    // messages can pile up in one call. Example: Max 150 gives "Max <= 100" and the text 100.
    const int bounded = GridRows::CellInt(check.Text).value_or(ownEnd);
    if (bounded < IntensityLowest) {
        check.Messages << name + QStringLiteral(" >= 1");
        check.Text = QString::number(IntensityLowest);
    } else if (bounded > IntensityHighest) {
        check.Messages << name + QStringLiteral(" <= 100");
        check.Text = QString::number(IntensityHighest);
    }
    return check;
}

ModeOffers OfferedModes(const QString& radarTypeCode, const QString& dataCollectorCode, int signVersionNumber)
{
    ModeOffers offers;
    // Mode16 is set first because the mode-17 gate takes it as input.
    offers.Mode16 = VersionGates::offersMode16(modeRadarOf(radarTypeCode, dataCollectorCode), signVersionNumber);
    offers.Mode17 = VersionGates::offersMode17(offers.Mode16, signVersionNumber);
    return offers;
}

std::array<QString, 6> ModeTableHeader(const HeaderInput& in)
{
    const auto& c = in.Captions;
    // A limit, flash or maximum text of exactly "0" means the bands are not set, and the bare
    // captions are returned.
    if (in.SpeedLimit == QStringLiteral("0") || in.SpeedFlash == QStringLiteral("0") ||
        in.SpeedMax == QStringLiteral("0"))
        return c;
    const int dmin = intOf(in.SpeedMin);
    const int upper = intOf(in.SpeedLimit) + intOf(in.SlowDown);
    const int flash = intOf(in.SpeedFlash);
    const int dmax = intOf(in.SpeedMax);
    const QString br = QStringLiteral("\r\n");
    const auto range = [](const QString& from, const QString& to) { return from + QStringLiteral(" - ") + to; };
    const QString n = QString();
    std::array<QString, 6> h;
    h[0] = c[0];
    // Band 1 ends one below Min. When Min is 0 it ends at Min's own text instead, giving "0 - 0".
    h[1] = c[1] + br + range(QStringLiteral("0"), dmin - 1 < 0 ? in.SpeedMin : QString::number(dmin - 1));
    h[2] = c[2] + br + range(in.SpeedMin, QString::number(upper - 1));
    // The ends are swapped when flash - 1 lies below the upper bound, so the smaller number comes
    // first. Example: upper 55 and flash 50 give "49 - 55".
    h[3] = c[3] + br +
           (flash - 1 < upper ? range(QString::number(flash - 1), QString::number(upper))
                              : range(QString::number(upper), QString::number(flash - 1)));
    h[4] = c[4] + br + range(QString::number(flash), QString::number(dmax - 1));
    // The last band is open-ended: Max followed by an empty end, e.g. "120 - ".
    h[5] = c[5] + br + range(in.SpeedMax, n);
    return h;
}

// As a function-local static, the string is built once on first use and the returned reference
// stays valid.
const QString& ForbiddenCharacters()
{
    static const QString characters = QStringLiteral("*<>[]+\"'\\/,:;?|$%!&#");
    return characters;
}

} // namespace ParameterRules
