#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class ReplyPayload;

// The modem settings the controller keeps: '@' and 104 bytes to the sign,
// 'w' with the modem state, the same texts and the modem version from it.
struct ModemSettings
{
    QString Pin;            // 4
    QString ApnName;        // 30
    QString ServerAddress;  // 50: IP text, ":", port text
    QString ApnUser;        // 10
    QString ApnPassword;    // 10
};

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

struct ModemReply
{
    uint8_t State = 0;  // 0: no modem or modem off
    ModemSettings Settings;
    QString Version;  // "V1.07"; empty when the modem does not report it
};
ModemReply DecodeModemReply(const ReplyPayload& reply);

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
