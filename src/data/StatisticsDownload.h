#pragma once

#include "app/VclTimer.h"
#include "data/DownloadState.h"
#include "data/StoredDataPanel.h"

#include <QByteArrayView>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class ControllerLink;
class DataTableModel;
class MaintenanceCommands;
class ParameterExchanges;
class QCheckBox;
class QTableView;
class RadarUnitLink;
class ReplyPayload;
class ReportSink;
class StatisticsGrid;
struct SignState;
namespace CollectorDownload {
struct Block;
}
namespace RowCorrection {
struct Context;
}

// The main window's widgets a download fills and reads.
struct DownloadWidgets
{
    QTableView& AdatokGrid;
    StoredDataPanel Panel;
    // Whether the sign's data is erased after a complete download.
    const QCheckBox& CheckBoxDelete;
};

// The statistics download: controller blocks, radar records into rows, recalculation, and the
// download's state; owned by the main window, reached through TMainForm::Statistics().
class StatisticsDownload
{
public:
    // formActivate: the main window's FormActivate, which draws the grid once now and then
    // while the rows of a long download come with its drawing off.
    StatisticsDownload(ReportSink& report, ControllerLink& link, const SignState& sign, DataTableModel& table,
                       const DownloadWidgets& widgets, StatisticsGrid& gridView, RadarUnitLink& radar,
                       MaintenanceCommands& maintenance, std::function<void()> formActivate);
    StatisticsDownload(const StatisticsDownload&) = delete;
    StatisticsDownload& operator=(const StatisticsDownload&) = delete;
    // The parameters' part is made after this one.
    void ConnectParts(ParameterExchanges& parameters);

    // The download in hand, the paging mode, the row work, unsaved data, the export.
    DownloadState& State() { return state_; }
    const DownloadState& State() const { return state_; }

    // ---- controller-collector download
    // 'O', awaiting the next 'x' with the interval in force; false when it could not go out.
    [[nodiscard]] bool RequestNextDataBlock(int waitMs = 0);
    // Drawing back on, progress window closed, "finish", data unsaved.
    void EndCollectorDownload();
    // Header cells 1 to 20 of the data table.
    void SetClassHeaders(const QStringList& titles);
    bool IsDivoReduCollector() const;
    // Radar type 4: the records carry detector totals instead of classes.
    bool IsDetectorLayout() const;
    // A connected sign: an empty table takes the header of its rows at once, not at
    // the first download (the detector header for radar type 4, the class titles the
    // table starts with otherwise). Rows already there keep the header they came with.
    void ShowHeaderOfSign();
    // Handlers of the collector's replies, by reply code.
    void ReplyDownloadHeader(const ReplyPayload& reply);        // 'l'
    void ReplyDataBlock(const ReplyPayload& reply);             // 'x'
    void ReplyDownloadEnd(const ReplyPayload& reply);           // 'v'
    // No 'x' in time: a radar page is asked again, otherwise the download ends with its rows.
    void DataBlockNoAnswer();
    // The download ends without its end (no answer, or the line taken over): the rows so far
    // are built and kept, unsaved, and the user is told; the log says `logLine`.
    void EndInterruptedDownload(const QString& logLine);
    // The user's Abort came before any record: the download ends here with no rows,
    // its line logged and the user told (true); otherwise it goes on (false).
    bool EndIfAbortedBeforeRecords(const QString& logLine);
    // The user's Abort while a download or its row work runs: it ends at the reply in
    // flight, keeping that reply's rows too, or when that reply has not come within about
    // a second; the row work stops building rows.
    void AbortRequested();
    // The reply timeout ran out on a download the user aborted: it ends with the rows so
    // far, kept and unsaved (true); false when no aborted download awaited anything.
    bool EndAbortedDownload();

    // ---- answers equal to one already taken, the collector's blocks and the radar's pages alike
    // An answer to the download's request in hand: true when it is taken now; false when it
    // is held back (equal to one taken before), the request still awaiting its own answer,
    // until a second answer shows it a copy or a quiet line shows it real.
    [[nodiscard]] bool TakeAnswer(QByteArrayView answer);
    // The download's end answered the request in hand: an answer held was a copy.
    void EndAnswered();
    // The quiet wait stops: nothing armed outlives the exchange.
    void StopQuietWait();
    // The download ends: an answer still held, never shown a copy, keeps its records.
    void KeepHeldAnswer(bool radar);

    // ---- radar records into rows
    // One record of a page reply: its 0xAA, then dataBytes after the length byte.
    void AddRadarRecord(const uint8_t* record, int dataBytes);
    // The records of a finished download into rows: built, put on the
    // quarter-hour grid, merged to the storing period, restarts marked.
    enum class RowProcessing { Done, Aborted, NotCorrectable, Busy };
    RowProcessing ProcessRadarRecords();
    // Row work that lets the events run now and then (the progress window
    // repaints, its Abort works) with that window the only one taking input.
    // False, and nothing run, while other row work runs.
    bool RunRowWork(const std::function<void()>& work);
    // Inside RunRowWork: the bar's position, and the events every few dozen ms.
    void RowWorkStep(int position);
    // The hidden manual variant of the row work: the table in hand corrected and merged to hours.
    void MergeTableToHours();
    void SetRecalculationMethod(int value);
    int GetRecalculationMethod() const;
    // A download that ended without its end: the rows so far are built and kept, and unsaved.
    void KeepInterruptedDownloadRows(bool radar);

private:
    QStringList detectorHeaderTexts() const;
    // The held answer's quiet wait ran out: unless an answer is on its way, it was real.
    void heldAnswerQuiet();
    // A block taken: the next asked for (unless Abort), its rows appended, the end when nothing more goes out.
    void takeDataBlock(QByteArrayView payload);
    // A block's rows at the end of the table, the progress moved on.
    void appendBlockRows(const std::optional<CollectorDownload::Block>& block, qsizetype payloadSize);
    // Ended before any record came: nothing awaited, the line given back, the window closed.
    void endBeforeRecords();
    // Ended without its last reply: the exchange over, the rows so far kept and unsaved, the user told.
    void endInterrupted(bool radar, const QString& status, const QString& logLine, const QString& message);
    // The user stopped the rows being built: what the table holds is said, and it stays unsaved.
    void reportRowsCut(size_t received);
    // What the row corrections use: the table's unit, the grid's time texts, the log and the bar.
    RowCorrection::Context correctionContext();

    ReportSink& report_;
    ControllerLink& link_;
    const SignState& sign_;
    DataTableModel& table_;
    DownloadWidgets widgets_;
    StatisticsGrid& gridView_;
    RadarUnitLink& radar_;
    MaintenanceCommands& maintenance_;
    ParameterExchanges* parameters_ = nullptr;
    std::function<void()> formActivate_;

    DownloadState state_;
    // Runs while an answer is held: its end with no other answer come shows the held one real.
    VclTimer quietTimer_{0};
};
