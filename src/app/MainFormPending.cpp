// Handlers whose work is not written yet. Each moves to the folder of its
// subsystem when it is.
#include "app/MainForm.h"

void TMainForm::MenuDataRecalcClick() {}
void TMainForm::Button1Click() {}
// Hooks of the maintenance commands and the bootloader upload for later work.

#include "config/CommonForm.h"
#include "link/ReplyPayload.h"



// The connect sequence runs through these; the dialogs' own work fills them.
