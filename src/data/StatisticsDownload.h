#pragma once

#include "app/MainFormPart.h"
#include "data/DownloadState.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class ReplyPayload;

// The statistics download: controller blocks, radar records into rows, recalculation, and the
// download's state; owned by the main window, reached through TMainForm::Statistics().
class StatisticsDownload : public MainFormPart
{
public:
    using MainFormPart::MainFormPart;

    // The download in hand, the paging mode, the row work, unsaved data, the export.
    DownloadState& State() { return state_; }
    const DownloadState& State() const { return state_; }

    // ---- controller-collector download (src/data/StatisticsDownload.cpp)
    // 'O', awaiting the next 'x' with the interval in force; false when it could not go out.
    [[nodiscard]] bool RequestNextDataBlock();
    // Drawing back on, progress window closed, "finish", data unsaved.
    void EndCollectorDownload();
    // Header cells 1 to 20 of the data table.
    void SetClassHeaders(const QStringList& titles);
    bool IsDivoReduCollector() const;
    // Radar type 4: the records carry detector totals instead of classes.
    bool IsDetectorLayout() const;
    // A connected radar type 4 sign: an empty table takes the detector header at
    // once, not at the first download. Rows already there keep the header they came with.
    void ShowDetectorHeaderOfSign();
    // Handlers of the collector's replies, by reply code.
    void ReplyDownloadHeader(const ReplyPayload& reply);        // 'l'
    void ReplyDataBlock(const ReplyPayload& reply);             // 'x'
    void ReplyDownloadEnd(const ReplyPayload& reply);           // 'v'
    // No 'x' in time: a radar page is asked again, otherwise the download ends with its rows.
    void DataBlockNoAnswer();
    // The user's Abort came before any record: the download ends here with no rows,
    // its line logged and the user told (true); otherwise it goes on (false).
    bool EndIfAbortedBeforeRecords(const QString& logLine);
    // The user's Abort while a download or its row work runs: it ends at the reply in
    // flight (or its timeout) with the rows so far; the row work stops building rows.
    void AbortRequested();

    // ---- radar records into rows (src/data/RadarRows.cpp)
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
    void SetRecalculationMethod(int value);
    int GetRecalculationMethod() const;
    // A download that ended without its end: the rows so far are built and kept, and unsaved.
    void KeepInterruptedDownloadRows(bool radar);

private:
    QStringList detectorHeaderTexts() const;
    // Ended before any record came: nothing awaited, the line given back, the window closed.
    void endBeforeRecords();

    DownloadState state_;
};
