#pragma once

#include "link/LineOperation.h"
#include "service/RadarState.h"

#include <cstdint>
#include <functional>

class ControllerLink;
class DataTableModel;
class MaintenanceCommands;
class QByteArray;
class QByteArrayView;
class QCheckBox;
class QString;
class QTableView;
class RadarFirmwareUpload;
class RadarVariableWalk;
class ReportSink;
class StatisticsDownload;
class VclTimer;
struct Exchange;
struct FirmwareUploadState;
struct SignState;

// The radar link: requests, replies, data pages and erase, and the radar state they share; owned by
// the main window, reached through TMainForm::RadarUnit().
class RadarUnitLink
{
public:
    // parancsTimer sends the deferred radar commands (the connection's information, the erase).
    RadarUnitLink(ReportSink& report, ControllerLink& link, MaintenanceCommands& maintenance, SignState& sign,
                  FirmwareUploadState& firmware, VclTimer& parancsTimer);
    RadarUnitLink(const RadarUnitLink&) = delete;
    RadarUnitLink& operator=(const RadarUnitLink&) = delete;

    // What is made after this part: the download the pages fill, the parts the variable and
    // bootloader replies go to, and the table a finished download selects in; eraseAfterDownload
    // is the tick that offers the sign's erase; deferredMayGo tells whether a deferred command
    // may go now (TMainForm::DeferredRequestMayGo).
    void ConnectParts(StatisticsDownload& statistics, RadarVariableWalk& variables, RadarFirmwareUpload& upload,
                      QTableView& grid, DataTableModel& gridModel, QCheckBox& eraseAfterDownload,
                      std::function<bool()> deferredMayGo);

    // What the radar requests await, the page retries and the variable walks.
    RadarState& State() { return state_; }
    const RadarState& State() const { return state_; }

    // Radar frame around a payload.
    QByteArray BuildRadarFrame(QByteArrayView payload);
    // A radar request: the frame around `payload`, awaiting the radar reply `awaitedReply`
    // under `tag`, with its own wait (0: the interval in force).
    static Exchange RadarRequest(LineOperation operation, QByteArrayView payload, uint8_t awaitedReply, int tag,
                                 int waitMs);
    // Begins a radar exchange through the link. False, and nothing armed, when the door refused it.
    bool SendRadarCommand(const Exchange& exchange);

    // Information request 0x0E, awaiting 0xF3; the interval unless 0 (kept).
    void RequestRadarInfo(int intervalMs = 0, LineOperation operation = LineOperation::None);
    // Deferred radar information request (ParancsTimer), for the connect sequence.
    void ScheduleRadarInfo();
    // The request for RadarPage by the paging mode (0x23 with its count, or
    // 0x11), awaiting 'x'; the download header and every page reply send it.
    // takingLine: the first request of its download.
    void SendRadarPageRequest(bool takingLine = false);
    // The page request again, as it went out, for a page whose reply did not come.
    void ResendRadarPageRequest();
    // The page's reply did not come: true when it was asked again (the radar's own
    // collector, retries left, a page left, no Abort).
    bool RetryPageAfterTimeout();
    // The pages of a download after its header: while the connection has not learnt the
    // radar's paging capability, the information is asked first and the pages follow its reply.
    void StartRadarPages();
    // Erase command 0x12, awaiting 'u' for 30 s.
    void RadarErase();
    // The radar erase 2 s after 'U' for a DivoRedu collector (ParancsTimer).
    void ScheduleRadarErase();
    // The controller's erase 'U', confirmed while an operation holds the line: it goes
    // in its turn (ParancsTimer), after the radar information.
    void DeferStatisticsErase();
    // ParancsTimer fired: the next deferred command goes out in its turn, else it waits.
    void SendDeferredCommand();
    // A new connection: the deferred commands of the one before are not sent; an erase the
    // user confirmed among them is said on screen.
    void DropDeferredCommands();

    // The steps of RxTimer2Timer on a checked frame (unescaped, F3 to FC).
    void HandleRadarReply(QByteArrayView frame);
    void HandleInvalidRadarFrame(const QString& reason);
    // A page reply is awaited (also the one that ends a download the user aborted).
    bool RadarPagesAwaited() const;
    void RadarInfoReply(QByteArrayView frame);
    void RadarPageReply(QByteArrayView frame);
    // A page reply's records kept, no page asked for (a held reply at an interrupted end).
    void KeepPageRecords(QByteArrayView frame);
    void RadarEraseReply(uint8_t status);
    // The records into rows, the automatic erase and the record warnings.
    void EndRadarDownload(bool multiPage);

private:
    // The records of a page reply from replyPage on into the download, its faults logged.
    void keepPageRecords(QByteArrayView frame, int replyPage);

    ReportSink& report_;
    ControllerLink& link_;
    MaintenanceCommands& maintenance_;
    SignState& sign_;
    FirmwareUploadState& firmware_;
    VclTimer& parancsTimer_;
    // Set by ConnectParts.
    StatisticsDownload* statistics_ = nullptr;
    RadarVariableWalk* variables_ = nullptr;
    RadarFirmwareUpload* upload_ = nullptr;
    QTableView* grid_ = nullptr;
    DataTableModel* gridModel_ = nullptr;
    QCheckBox* eraseAfterDownload_ = nullptr;
    std::function<bool()> deferredMayGo_;

    RadarState state_;
};
