#pragma once

#include "service/RadarFirmwareFile.h"

class ControllerLink;
class QByteArray;
class QByteArrayView;
class QString;
class RadarUnitLink;
class ReportSink;
class VclTimer;
struct ConnectionState;
struct FirmwareUploadState;

// The radar's firmware upload; owned by the main window, reached through TMainForm::RadarUpload().
class RadarFirmwareUpload
{
public:
    // rxTimer is the receive tick (its pace during the upload); radarTimer polls the bootloader.
    RadarFirmwareUpload(ReportSink& report, ControllerLink& link, RadarUnitLink& radarUnit,
                        ConnectionState& connection, FirmwareUploadState& firmware, VclTimer& rxTimer,
                        VclTimer& radarTimer);
    RadarFirmwareUpload(const RadarFirmwareUpload&) = delete;
    RadarFirmwareUpload& operator=(const RadarFirmwareUpload&) = delete;

    // The image of a file read whole replaces the last one; the entry string goes out,
    // then RadarTimer polls until the bootloader answers.
    void StartUpload(const RadarImage& image);
    // RadarTimer fired: one more poll while the bootloader has not answered.
    void PollBootloader();
    bool IsRadarPageUsed(int page) const;
    void SendRadarFirmwarePage(int page, bool blank);
    void RadarPageWriteRefused();
    // Every end: the line given back, the window closed, the status bar's end text.
    void EndRadarUpload(const QString& statusText);
    // The user stopped the upload (the progress window closed): it ends, and the user is
    // told in which state the radar is left.
    void StopUpload();
    // The radar bootloader did not answer its entry (tag 1) or a page write (tag 2) in time.
    void BootloaderNoAnswer(int tag);
    // The upload ends as at that timeout (its awaited tag), the log saying `logLine`.
    void EndUnanswered(int tag, const QString& logLine);
    // An invalid radar frame while the upload awaits an answer.
    void RadarUploadFrameInvalid();
    // Hook: replies of the radar bootloader (0x82). TimeOut still runs; it is
    // stopped when the reply is the one awaited.
    void RadarBootloaderStep(QByteArrayView payload);

private:
    void SendRelease();
    // A page write or the release; nothing received before it answers it.
    void SendBootloaderCommand(const QByteArray& payload);

    ReportSink& report_;
    ControllerLink& link_;
    RadarUnitLink& radarUnit_;
    ConnectionState& connection_;
    FirmwareUploadState& firmware_;
    VclTimer& rxTimer_;
    VclTimer& radarTimer_;
};
