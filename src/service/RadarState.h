#pragma once

#include "link/AcknowledgeCount.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct RadarVarItem
{
    QString Name;
    QString Value;
};

// Where a reset walk goes on from: the item, its refusals so far, the items skipped before it.
struct RadarVarStep
{
    int32_t Index = 0;
    int32_t Retries = 0;
    qsizetype Skipped = 0;
};

enum RadarVarStateCode : int32_t { RadarVarIdle = 0, RadarVarReadAll = 1, RadarVarGet = 2, RadarVarSet = 3 };

// The radar link: the reply the last radar request awaits, the page retries and
// the walks over the radar's variables.
struct RadarState
{
    // What the last radar request awaits (0x0E, 0x10, 0x24 or 0x13; 0 nothing):
    // any other radar reply is a late one and changes nothing.
    uint8_t AwaitedRadarReply = 0;
    int32_t RadarPageRetries = 0;
    int32_t RadarVarState = RadarVarIdle;
    std::vector<RadarVarItem> RadarVarQueue;
    int32_t RadarVarIndex = 0;
    int32_t RadarVarRetries = 0;
    int32_t RadarVarSetSent = 0;
    // The reset walk's writes and their acknowledges since the line was last quiet.
    AcknowledgeCount<RadarVarStep> RadarVarAnswers;
    // The name the variable read in hand asks for: a 0x19 naming another answers nothing.
    QString RadarVarAsked;
    // The connection asks the radar's paging capability and has not had its answer:
    // a download asks for it first.
    bool RadarCapabilityPending = false;
    QString RadarReplyText;
    // Items a walk skipped after repeated refusals.
    QStringList RadarVarSkipped;
    // The log has said that the deferred command in hand waits its turn.
    bool DeferredWaitLogged = false;

    // The deferred commands of ParancsTimer (bits of RadarCodes.h): they go out in their
    // turn, and the end of an exchange keeps them; only a new connection drops them.
    int32_t PendingRadarCommand = 0;

    void reset() { *this = RadarState{}; }
};
