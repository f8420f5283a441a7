#pragma once

#include <QByteArray>
#include <QString>

// 'C': the name (16) and password (16) under which the sign's Bluetooth module announces itself.
constexpr int BluetoothPayloadSize = 33;
constexpr int BluetoothTextWidth = 16;
QByteArray BluetoothPayload(const QString& name, const QString& password);

// 'G': the factory identifier (16), empty allowed.
constexpr int FactoryIdPayloadSize = 17;
constexpr int FactoryIdWidth = 16;
QByteArray FactoryIdPayload(const QString& identifier);
