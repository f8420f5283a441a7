// The progress window as the parts see it, and where the user's Abort goes.
#include "app/MainForm.h"

#include "data/StatisticsDownload.h"
#include "link/ControllerLink.h"
#include "link/SignConnector.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "link/LineOperation.h"
#include "service/ControllerFirmwareUpdate.h"
#include "service/RadarFirmwareUpload.h"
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
    ControllerUpdate().StopControllerUpload();
    RadarUpload().StopUpload();
    Connector().CancelSearch();
    Statistics().AbortRequested();
}

bool TMainForm::ProgressCloseQuery()
{
    if (!LineOwner::writesFirmware(Link().LineHolder()))
        return true;
    const bool stop = Services::prompter().askYesNo(Texts().FirmwareUploadStopConfirm, {}, Prompter::Icon::Warning,
                                                    Prompter::Default::No);
    // An upload that ended while the question was open takes its window with it.
    return stop || !LineOwner::writesFirmware(Link().LineHolder());
}
