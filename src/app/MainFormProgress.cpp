// The progress window as the parts see it, and where the user's Abort goes.
#include "app/MainForm.h"

#include "data/StatisticsDownload.h"
#include "link/SignConnector.h"
#include "service/ControllerFirmwareUpdate.h"
#include "shell/ProgressForm.h"

OperationProgress& TMainForm::Progress()
{
    return *ProgressForm;
}

void TMainForm::ProgressAborted()
{
    ControllerUpdate().EndControllerUpload();
    Connector().CancelSearch();
    Statistics().AbortRequested();
}
