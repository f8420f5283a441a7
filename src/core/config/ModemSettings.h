#pragma once

#include "config/FixedTextField.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class ReplyPayload;

// The modem settings the controller keeps: '@' and 104 bytes to the sign,
// 'w' with the modem state, the same fields and the modem version from it.
// Each field as its text, its bytes, or as read and shown.
template <class Field>
struct ModemFields
{
    Field Pin;            // 4
    Field ApnName;        // 30
    Field ServerAddress;  // 50: IP text, ":", port text
    Field ApnUser;        // 10
    Field ApnPassword;    // 10
};
using ModemSettings = ModemFields<QString>;
using ModemFieldBytes = ModemFields<QByteArray>;

constexpr int ModemSettingsSize = 105;
constexpr int ModemReplySize = 116;
constexpr int ModemPinWidth = 4;
constexpr int ModemApnNameWidth = 30;
constexpr int ModemServerWidth = 50;
constexpr int ModemApnUserWidth = 10;
constexpr int ModemApnPasswordWidth = 10;
constexpr int ModemVersionWidth = 10;
constexpr int ModemPortMax = 65535;

QByteArray EncodeModemSettings(const ModemSettings& settings);
// Each field's bytes cut to its width and zero filled.
QByteArray EncodeModemFields(const ModemFieldBytes& fields);

struct ModemReply
{
    uint8_t State = 0;  // 0: no modem or modem off
    ModemSettings Settings;
    ModemFields<ReadTextField> Read;  // each field's bytes, its whole width, and how it shows
    QString Version;  // "V1.07"; empty when the modem does not report it
};
ModemReply DecodeModemReply(const ReplyPayload& reply);

// The modem window's six edits: the server address is an IP and a port edit.
enum class ModemEdit { Pin, ApnName, Ip, Port, ApnUser, ApnPassword };
struct ModemEdits
{
    QString Pin, ApnName, Ip, Port, ApnUser, ApnPassword;
};
// What the edits show of the fields read: control characters as their codes,
// the address split at its first ':'.
ModemEdits ShownModemEdits(const ModemFields<ReadTextField>& read);
// What goes out for what the edits hold: a field whose edits still show what they
// were given goes back as its text was read, byte for byte; a typed one as typed
// (the port trimmed). Nothing goes out while the port of a typed address is no
// port (PortRefused: an address left as read is not checked), nor while an edit
// of a typed field still holds a character's code: HoldsCode names the first such edit.
struct ModemWrite
{
    ModemFieldBytes Fields;
    bool PortRefused = false;
    std::optional<ModemEdit> HoldsCode;
};
ModemWrite ModemFieldsToWrite(const ModemFields<ReadTextField>& read, const ModemEdits& edits);

// "10.0.0.1:5000" split at its first ':'; without one the whole text is the port.
struct ServerAddressParts
{
    QString Ip;
    QString Port;
};
ServerAddressParts SplitServerAddress(const QString& address);

// The port text as a port number; nullopt when it is no whole number from 1 to 65535.
std::optional<int> ModemPortNumber(const QString& text);

// "V<major>.<minor>": major * 100 + minor (V1.07 and V1.7 give 107, V2.3 gives 203).
// nullopt when the text does not begin with "V" (nothing is to change); a version
// without a point, or whose parts are not whole numbers, reads as 0.0 (unknown).
struct ModemVersionNumber
{
    int Major = 0;
    int Minor = 0;
    int Number = 0;
};
std::optional<ModemVersionNumber> ParseModemVersionText(const QString& text);
// From this version the modem offers the network time sync.
constexpr int ModemTimeSyncVersion = 107;
