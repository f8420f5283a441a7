#pragma once

#include <QString>

class ControllerLink;
class MaintenanceCommands;
class ReplyPayload;
class ReportSink;
struct SignState;

// The parameter, schedule, special-day, storing, modem and Bluetooth replies, the chain steps and the
// dialogs' hooks; owned by the main window, reached through TMainForm::Parameters().
class ParameterExchanges
{
public:
    ParameterExchanges(ReportSink& report, ControllerLink& link, const SignState& sign,
                       MaintenanceCommands& maintenance);
    ParameterExchanges(const ParameterExchanges&) = delete;
    ParameterExchanges& operator=(const ParameterExchanges&) = delete;

    // Handlers of the replies, by reply code; each runs after the generic handling.
    void ReplyModemSettingsWritten(const ReplyPayload& reply);  // '#'
    void ReplyBluetoothWritten(const ReplyPayload& reply);      // 'c'
    void ReplySaturdayScheduleWritten(const ReplyPayload& reply); // 'd'
    void ReplySundayScheduleWritten(const ReplyPayload& reply); // 'e'
    void ReplyWeekdayScheduleWritten(const ReplyPayload& reply); // 'h'
    void ReplySaturdaySchedule(const ReplyPayload& reply);      // 'k'
    void ReplySundaySchedule(const ReplyPayload& reply);        // 'm'
    void ReplySpecialDaysWritten(const ReplyPayload& reply);    // 'p'
    void ReplySpecialDays(const ReplyPayload& reply);           // 'q'
    void ReplyModemSettings(const ReplyPayload& reply);         // 'w'
    // The part of 'p' that a routed chain end replaces.
    void FinishParameterWrite();
    // Hook: reply 'r' outside a factory reset goes on with the weekday schedule ('H').
    void SendWeekdayScheduleWrite();

    // The connect sequence and the dialogs' reads run through these.
    void GeneralParamsIntoDialog(const ReplyPayload& reply);  // 'a' into the general-parameters dialog
    void TickScheduleBox();                                    // its schedule box, before 'F'
    void RefreshModeTableHeader();                             // mode table and data table headers after 'a'
    void WeekdayScheduleIntoGrid(const ReplyPayload& reply);   // 'f' of the dialog's schedule read
    void StoringParamsIntoDialog(const ReplyPayload& reply);   // 't' into the storing dialog

    // Hooks of the storing and general-parameters dialogs: the text of a
    // RadioPeriod item, and the sign's unit put into RadioUnit (its marker cleared).
    QString StoringPeriodItemText(int index) const;
    void ApplySignUnit(bool mph);
    // Hook of the general-parameters dialog: the caption of its GroupIdentify.
    QString IdentGroupCaption() const;

private:
    ReportSink& report_;
    ControllerLink& link_;
    // Whether the sign's schedule record size is known yet.
    const SignState& sign_;
    // A parameter write whose erase the user confirmed ends in the erase.
    MaintenanceCommands& maintenance_;
};
