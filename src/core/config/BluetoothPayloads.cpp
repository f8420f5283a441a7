/*
 * Builds the fixed-size command payloads, with the command code in byte 0 and each text in its
 * fixed-width field after it.
 */
#include "config/BluetoothPayloads.h"

#include "config/FixedTextField.h"
#include "link/CommandCodes.h"

QByteArray BluetoothPayload(const QString& name, const QString& password)
{
    QByteArray bytes(BluetoothPayloadSize, '\0');
    bytes[0] = static_cast<char>(Cmd::WriteBluetooth);
    PutFixedText(bytes, 1, BluetoothTextWidth, name);
    // The password field starts right after the name's, filling bytes 17 to 32 of the 33.
    PutFixedText(bytes, 1 + BluetoothTextWidth, BluetoothTextWidth, password);
    return bytes;
}

QByteArray FactoryIdPayload(const QString& identifier)
{
    QByteArray bytes(FactoryIdPayloadSize, '\0');
    bytes[0] = static_cast<char>(Cmd::WriteFactoryId);
    PutFixedText(bytes, 1, FactoryIdWidth, identifier);
    return bytes;
}
