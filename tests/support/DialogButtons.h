/*
 * Gathers, as named entries, the dialog actions that send something to the sign, each as a
 * callable that does what the user's click or the dialog's opening does. Edits the action reads
 * are filled in first, so that the dialog's own input checks pass. A test walks the list and
 * presses each entry in turn against the forms that CreateAllForms made. The memoryMap flag marks
 * the three memory map entries, which a test handles apart from the rest.
 */
#pragma once

#include "app/Forms.h"
#include "app/MainForm.h"
#include "config/BlueForm.h"
#include "config/CommonForm.h"
#include "config/GyariForm.h"
#include "config/ModemForm.h"
#include "config/StoreForm.h"
#include "config/TimeForm.h"
#include "config/TimeOffsetForm.h"
#include "link/SignState.h"
#include "service/FlashForm.h"
#include "service/FwServiceForm.h"
#include "service/MemoryReadForm.h"
#include "service/RazovudSetVarForm.h"

#include <QLineEdit>

#include <functional>
#include <vector>

// Every button of a dialog that talks to the sign (and the reads the dialogs make when
// they open), pressed as the user presses it, with what it needs typed, so that only
// the line can refuse it.
struct DialogButton
{
    // The label that names the entry.
    const char* name;
    // Calls the global form pointers directly, so the forms must exist before any press.
    std::function<void()> press;
    // The memory map's own buttons are the dump's stop: they end it rather than wait.
    bool memoryMap = false;
};

inline std::vector<DialogButton> DialogButtonsThatTalkToTheSign()
{
    // Entries come in the order a test presses them; only the memory map entries set the third
    // field.
    return {
        {"general parameters: opened", [] { CommonForm->FormShow(); }},
        {"general parameters: Read", [] { CommonForm->ButtonReadClick(); }},
        {"general parameters: Write", [] { CommonForm->ButtonWriteClick(); }},
        {"storing parameters: opened", [] { StoreForm->FormShow(); }},
        {"storing parameters: Write",
         [] {
             // All three edits are filled before the click, as the write reads each of them.
             StoreForm->EditMagassag->setText(QStringLiteral("500"));
             StoreForm->EditUttol->setText(QStringLiteral("100"));
             StoreForm->EditTavolsag->setText(QStringLiteral("1000"));
             StoreForm->ButtonWriteClick();
         }},
        {"clock: Read", [] { TimeForm->ButtonReadClick(); }},
        {"clock: Write", [] { TimeForm->ButtonWriteClick(); }},
        {"time offset: Read", [] { TimeOffsetForm->TOReadBtnClick(); }},
        {"modem: Read", [] { ModemForm->ButtonReadClick(); }},
        {"modem: Write",
         [] {
             // A port number is typed so that the write has one to send.
             ModemForm->EditPort->setText(QStringLiteral("8080"));
             ModemForm->ButtonWriteClick();
         }},
        {"factory identifier: Write", [] { GyariForm->ButtonLetoltClick(); }},
        {"Bluetooth: Write",
         [] {
             // The confirmation matches the password, so the two edits agree when the write
             // compares them.
             BlueForm->EditBlueName->setText(QStringLiteral("SIGN"));
             BlueForm->EditBluePass->setText(QStringLiteral("1234"));
             BlueForm->EditBlueConfirm->setText(QStringLiteral("1234"));
             BlueForm->ButtonWriteClick();
         }},
        {"radar variable: Read",
         [] {
             // The read takes the variable name from the first edit.
             RazovudSetVarForm->RazovudSetVarEdit1->setText(QStringLiteral("MO"));
             RazovudSetVarForm->ButtonHVReadClick();
         }},
        {"radar variable: Set",
         [] {
             // Setting needs the name in the first edit and the value in the second.
             RazovudSetVarForm->RazovudSetVarEdit1->setText(QStringLiteral("MO"));
             RazovudSetVarForm->RazovudSetVarEdit2->setText(QStringLiteral("5"));
             RazovudSetVarForm->ButtonHVSetClick();
         }},
        {"firmware parameters: opened", [] { FwServiceForm->FormShow(); }},
        {"firmware parameters: Write",
         [] {
             // A nonzero mask is placed on the sign state before the write.
             MainForm->Sign().ParameterisedMask = 1;
             FwServiceForm->FWCWriteClick();
         }},
        {"outputs: Read", [] { FlashForm->FlashReadButtonClick(); }},
        {"outputs: Write", [] { FlashForm->FlashWriteButtonClick(); }},
        {"memory map: Read", [] { MemoryReadForm->ButtonReadClick(); }, true},
        {"memory map: Write", [] { MemoryReadForm->ButtonWriteClick(); }, true},
        {"memory map: Dump", [] { MemoryReadForm->ButtonMDumpClick(); }, true},
    };
}
