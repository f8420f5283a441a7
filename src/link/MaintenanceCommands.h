#pragma once

#include "app/MainFormPart.h"

class ReplyPayload;

// The maintenance commands: erasing the statistics and the write acknowledges of the factory defaults
// and of a parameter write; owned by the main window, reached through TMainForm::Maintenance().
class MaintenanceCommands : public MainFormPart
{
public:
    using MainFormPart::MainFormPart;

    // 'U', awaiting 'u'.
    void KvdErase();
    // Erases without asking: for the end of a parameter write whose erase the
    // user has just confirmed. Everything else goes through MenuEraseClick.
    void EraseStatisticsConfirmed();
    void ReplyGeneralParamsWritten(const ReplyPayload& reply);  // 'r'
    void ReplyStoringParamsWritten(const ReplyPayload& reply);  // 's'
    void ReplyStatisticsErased(const ReplyPayload& reply);      // 'u'
};
