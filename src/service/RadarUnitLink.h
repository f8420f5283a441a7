#pragma once

#include <cstdint>

class QByteArray;
class QByteArrayView;
class QString;
class TMainForm;

// The radar link: requests, replies, data pages and erase; owned by the main window, reached through TMainForm::RadarUnit().
class RadarUnitLink
{
public:
    explicit RadarUnitLink(TMainForm& form) : form_(form) {}
    RadarUnitLink(const RadarUnitLink&) = delete;
    RadarUnitLink& operator=(const RadarUnitLink&) = delete;

    // Radar frame around a payload.
    QByteArray BuildRadarFrame(QByteArrayView payload);

    // Information request 0x0E, awaiting 0xF3.
    void RequestRadarInfo();
    // Deferred radar information request (ParancsTimer), for the connect sequence.
    void ScheduleRadarInfo();
    // The request for RadarPage by the paging mode (0x23 with its count, or
    // 0x11), awaiting 'x'; the download header and every page reply send it.
    void SendRadarPageRequest();
    // Erase command 0x12, awaiting 'u' for 30 s.
    void RadarErase();
    // The radar erase 2 s after 'U' for a DivoRedu collector (ParancsTimer).
    void ScheduleRadarErase();

    // The steps of RxTimer2Timer on a checked frame (unescaped, F3 to FC).
    void HandleRadarReply(QByteArrayView frame);
    void HandleInvalidRadarFrame(const QString& reason);
    // A page reply is awaited (also the one that ends a download the user aborted).
    bool RadarPagesAwaited() const;
    void RadarInfoReply(QByteArrayView frame);
    void RadarPageReply(QByteArrayView frame);
    void RadarEraseReply(uint8_t status);
    // The records into rows, the automatic erase and the record warnings.
    void EndRadarDownload(bool multiPage);

private:
    TMainForm& form_;
};
