// The progress window as the parts see it, and where the user's Abort goes.
#include "app/MainForm.h"

#include "data/StatisticsDownload.h"
#include "link/ControllerLink.h"
#include "link/SignConnector.h"
#include "service/ControllerFirmwareUpdate.h"
#include "shell/ProgressForm.h"

OperationProgress& TMainForm::Progress()
{
    return *ProgressForm;
}

void TMainForm::ProgressAborted()
{
    // An operation that ends at once (the dump) ends here; the others end their own way.
    if (Link().AbortLineOperation())
        return;
    ControllerUpdate().EndControllerUpload();
    Connector().CancelSearch();
    Statistics().AbortRequested();
}
