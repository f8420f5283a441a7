#pragma once

#include <QByteArrayView>

#include <cstdint>

class TMainForm;

// Writes one radar command and arms TimeOut for its reply: the awaited reply
// code, the tag and the interval (0: kept).
void sendRadarCommand(TMainForm& form, QByteArrayView payload, uint8_t awaitedReply, int tag, int intervalMs);
