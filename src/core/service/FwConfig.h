#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The rows of the firmware configuration dialog: one letter of the
// configuration block (sign memory 0x200 to 0x205) each.
namespace FwConfig {

struct Row
{
    uint32_t address;
    int32_t flag;             // its ParameterisedFlags bit
    const char* labelKey;
    const char* labelText;
    const char* comboKey;     // the codes, ';' between them
    const char* codes;
    const char* hintKey;      // a hint per code, by index
    const char* hints;
    const char* editKey;
};

constexpr int RowCount = 6;
const std::array<Row, RowCount>& Rows();

// Rows by their code byte: 0 collector, 2 radar unit.
constexpr int CollectorRow = 0;
constexpr int RadarUnitRow = 2;
constexpr uint8_t RadarCollector = 'H';
constexpr uint8_t KmhUnit = 'K';

// A block byte as the dialog shows it, and the byte a shown text stands for:
// one to one (Latin-1), so that a byte nobody touched goes back unchanged,
// erased memory (0xFF) included. nullopt for an empty text or a character
// that is no single byte.
QString CodeText(uint8_t code);
std::optional<uint8_t> CodeOfText(const QString& text);

// Items of a ';' list; empty items are dropped.
QStringList SplitList(const QString& text);

// The 'R' that this dialog sends for a sign whose data is kept by the radar:
// the general parameters as the sign reported them (41 bytes, zero-padded),
// with only the speed unit (byte 31) set from the radar unit code: 0 for 'K'
// (km/h), 1 otherwise. Byte 40, the schedule switch, stays as the sign has it.
QByteArray GeneralParamsWithUnit(QByteArrayView reported, uint8_t radarUnitCode);

} // namespace FwConfig
