#pragma once

// The sign's identification without a window: reply 'n' and the firmware
// configuration block in, what the sign is and the texts shown for it out.
#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The language's texts that the identification shows.
struct IdentificationTexts
{
    std::array<QString, 6> Radar;        // Radar0 (no information) .. Radar5
    QString RadarP;
    std::array<QString, 6> Idoszam;      // Idoszam0 .. Idoszam5
    QString IdoszamI, IdoszamP;
    std::array<QString, 3> Radarbemseb;  // Radarbemseb0 (no information), 1 km/h, 2 mph
    QString RadarbemsebP;
    QString ConfigDigit0, ConfigDigit1, ConfigDigit2, ConfigDigit5, ConfigDigitP;
    QString ConfigFWType0, ConfigFWTypeR, ConfigFWTypeT, ConfigFWTypeP;
    QString ConfigAdatgyujt0, ConfigAdatgyujtS, ConfigAdatgyujtH;
    QString AgyKVD, AgyDivoRedu;
    // The labels of the lines of the identification text.
    QString FactID, SWverzio, ConfigAdatgyujtL, RadarL, RadarbemsebL, IdoszamL, ConfigDigitL, ConfigFWTypeL;
};

// What an identification found. Each field is kept as the sign's code byte
// (one character) and the text shown for it.
struct SignIdentity
{
    QString FactoryId;
    int32_t SignVersionMajor = 0;
    int32_t SignVersionMinor = 0;
    int32_t SignVersionNumber = 0;  // the combined version the gates compare
    int32_t ParameterisedMask = 0;  // fields whose value stands in the configuration block
    QString RadarTypeCode, RadarTypeText;
    QString DstCode, DstText;
    QString RadarInputCode, RadarInputText;
    QString DigitCode, DigitConfigText;
    QString FwTypeCode, FwTypeText;
    QString DataCollectorCode, DataCollectorText;
    QString CollectorLabel;     // the main window's collector label
    QStringList Errors;         // log lines of what this decoding could not take

    bool extendedFirmware() const;
    bool hasDigitAndFirmwareType() const;
};

namespace IdentificationDecoder {

// The collector label of a sign without a collector.
inline constexpr QLatin1StringView NoCollectorLabel("-");

// Reply 'n' (byte 0 the reply code). Nothing of an identification before
// survives; bytes the reply does not hold read as 0.
SignIdentity systemInfo(const QByteArray& reply, const IdentificationTexts& texts);

// The six letters of the firmware configuration block, for the fields that
// `before` marks parameterised; letters the block does not hold read as 0.
SignIdentity configBlock(SignIdentity before, QByteArrayView letters, const IdentificationTexts& texts);

// One line per field, " (P)" behind the parameterised ones when asked.
QString text(const SignIdentity& sign, const IdentificationTexts& texts, bool parameterisedMarks);

// Radar types 2 and 3, whose radar has its own menu and information.
bool isRazovudRadar(const SignIdentity& sign, const IdentificationTexts& texts);
// The radar menu: a Razovud radar, or radar 'h' of the configuration block.
bool offersRadarMenu(const SignIdentity& sign, const IdentificationTexts& texts);

} // namespace IdentificationDecoder
