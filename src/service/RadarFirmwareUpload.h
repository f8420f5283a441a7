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
    // RadarTimer fired: one more poll while the bootloader has not answered; once the
    // answers have stopped, the first write, or the next one after answers were counted.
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
    // The write RadarBootPage names: the blanking write before page 0, the release past the last.
    void SendWriteInHand();
    // The write in hand once an answer was taken, unless another answer is already there
    // or the release is due: then the writes wait until the answers stop.
    void SendNextWrite();
    void SettleAnswers();
    void AnswerWhileSettling(const QString& what);
    // No answer for a while: the answers since the line was last quiet are checked against
    // the writes, and the writes go on, from the second of them again when a copy came.
    void AnswersSettled();
    // A page write or the release, with its own timeout.
    void SendBootloaderCommand(const QByteArray& payload);
    // Whether the entry, a poll, page write or release went through the door; refused, the
    // upload ends there (false).
    bool Sent(bool sent);

    ReportSink& report_;
    ControllerLink& link_;
    RadarUnitLink& radarUnit_;
    ConnectionState& connection_;
    FirmwareUploadState& firmware_;
    VclTimer& rxTimer_;
    VclTimer& radarTimer_;
};
