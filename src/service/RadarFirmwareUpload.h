#pragma once

#include "app/MainFormPart.h"

class QByteArrayView;

// The radar's firmware upload; owned by the main window, reached through TMainForm::RadarUpload().
class RadarFirmwareUpload : public MainFormPart
{
public:
    using MainFormPart::MainFormPart;

    bool IsRadarPageUsed(int page) const;
    void SendRadarFirmwarePage(int page, bool blank);
    void RadarPageWriteRefused();
    void EndRadarUpload();
    // The radar bootloader did not answer its entry (tag 1) or a page write (tag 2) in time.
    void BootloaderNoAnswer(int tag);
    // An invalid radar frame while the upload awaits an answer.
    void RadarUploadFrameInvalid();
    // Hook: replies of the radar bootloader (0x82). TimeOut still runs; it is
    // stopped when the reply is the one awaited.
    void RadarBootloaderStep(QByteArrayView payload);
};
