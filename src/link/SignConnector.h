#pragma once

#include "app/MainFormPart.h"

#include <QtContainerFwd>

#include <cstdint>

class QString;
class ReplyPayload;

// Finding the sign: the port search and probe, the link's reset, the connect sequence, identification
// and the version gates; owned by the main window, reached through TMainForm::Connector().
class SignConnector : public MainFormPart
{
public:
    using MainFormPart::MainFormPart;

    // ---- port search (the list is SerialForm's combo box, filled once at start)
    // The system's ports sorted, then those of SIGNDESK_EXTRA_PORTS (';' between names).
    void ListSerialPorts(QStringList& list);
    // Opens the next port of the list that opens and probes it; false at the end of the list.
    bool SearchNextPort();
    // The probe 'Y' on the open port, TimeOut on with this interval (its tag is the caller's).
    void SendProbe(int intervalMs);
    void ReplyProbeAnswer(const ReplyPayload& reply);  // 'y'
    // No 'y' in time: the next port, or the search ends.
    void ProbeNoAnswer();
    // The user's Abort: a running search ends at its next unanswered probe.
    void CancelSearch();

    // ---- link state
    void ResetLinkState();
    // Version, parameterised mask and the decoded identification texts back to "no sign".
    void ClearSignVersionAndTexts();
    // Opens the stored port or starts the automatic search, and sends the first probe.
    void StartConnection();

    // ---- connect sequence: 'y' -> N, A, (F), T, (clock), (radar information)
    void RequestIdentification();
    void RequestSettings();
    void ReadStoringParameters();
    void ReplyGeneralParams(const ReplyPayload& reply);    // 'a'
    void ReplyWeekdaySchedule(const ReplyPayload& reply);  // 'f'
    void ReplyStoringParams(const ReplyPayload& reply);    // 't'
    void ClockSetByConnection(uint8_t reply);              // '}' or 'j' of the connection's clock write

    // ---- identification
    void ReplySystemInfo(const ReplyPayload& reply);  // 'n'
    // The parts of 'n' that a routed chain end replaces.
    void DecodeSystemInfo(const ReplyPayload& reply);
    void ContinueAfterSystemInfo();
    // Reads the firmware configuration block; ShowIdentification goes on with it.
    void RequestConfigBlock();
    void ShowIdentification(const uint8_t* block, int length);
    // The six letters of the configuration block, for the fields whose flag is set.
    void DecodeConfigBlock(const uint8_t* bytes);
    // One line per field, each ending in "\n"; with marks, " (P)" behind parameterised values.
    QString IdentificationText(bool parameterisedMarks) const;

    // ---- version gates
    bool IsExtendedFirmware() const;
    // The identified radar is a Razovud unit (radar type 2 or 3).
    bool IsRazovudRadar() const;
};
