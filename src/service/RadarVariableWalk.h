#pragma once

#include "link/LineOperation.h"

#include <cstdint>

class ControllerLink;
class QByteArrayView;
class QString;
class RadarUnitLink;
class ReportSink;
struct ConnectionState;
struct RadarState;

// The radar variables: single reads and writes and the ten-variable walks; owned by the main window,
// reached through TMainForm::RadarVariables(). Its state is the radar link's (RadarState).
class RadarVariableWalk
{
public:
    RadarVariableWalk(ReportSink& report, ControllerLink& link, RadarUnitLink& radarUnit, ConnectionState& connection);
    RadarVariableWalk(const RadarVariableWalk&) = delete;
    RadarVariableWalk& operator=(const RadarVariableWalk&) = delete;

    // One command each; false, with nothing sent, when the name or value cannot be encoded.
    // A dialog's request is a short exchange; the walks name theirs.
    bool SendRadarVarSet(const QString& name, const QString& value, LineOperation operation = LineOperation::None);
    bool SendRadarVarGet(const QString& name, LineOperation operation = LineOperation::None);
    // One step of a ten-variable walk; false when the walk is over.
    bool SendNextRadarVarSet(bool error);
    bool SendNextRadarVarGet(bool error);
    bool SendNextRadarVarStep(bool error, bool set);
    void StartRadarVarWalk(bool set);
    // The reset walk holds the line: cut short, it leaves the radar half reset.
    bool ResetWalkRunning() const;
    void FinishRadarVarWalk(bool set);
    void RadarVarDialogDone(bool ok);
    // Hook: replies of the radar variables (0x13 of a variable write, 0x19).
    // TimeOut still runs; it is stopped when the reply is the one awaited.
    void RadarVariableReply(QByteArrayView payload);

private:
    // A step's bookkeeping: a refused item goes out again, skipped after too many refusals.
    void StepRadarVarWalk(bool error);
    // Sends the items from RadarVarIndex on, skipping those that cannot be encoded; false when none is left.
    bool SendRadarVarItems(bool set);
    // A write's acknowledge names nothing: the walk (or the dialog's write) ends only on a quiet line,
    // and goes back where a copy was taken for a write.
    void SettleWrites();
    void WritesSettled();
    // One variable request of RadarReplyTag; false, nothing sent, when the door refused it.
    // discard: what came before it is dropped.
    bool sendCommand(LineOperation operation, QByteArrayView payload, uint8_t awaitedReply, bool discard = true);
    // The walk's state, kept by the radar link.
    RadarState& radar();
    const RadarState& radar() const;

    ReportSink& report_;
    ControllerLink& link_;
    RadarUnitLink& radarUnit_;
    ConnectionState& connection_;
    // While a walk starts: its first request takes the line.
    bool walkStarting_ = false;
};
