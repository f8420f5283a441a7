#pragma once

#include "data/HeldAnswer.h"
#include "data/MeasurementRecord.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <vector>

// The data downloaded from the sign and the work on it: the download in hand,
// the rows' processing and whether they are saved.
struct DownloadState
{
    // Records of a radar download as they arrive; once rows are built from them
    // each data row of the table carries its own record (DataTable::Record).
    std::vector<MeasurementRecord> DataRecords;
    // Records that blocks announced but did not hold, in the download in hand.
    int32_t CollectorRecordsMissing = 0;
    // The blocks or page replies of the download in hand, and one held back while the line
    // shows whether it is a copy.
    HeldAnswer Answers;
    int32_t RecordWarnings = 0;
    bool UnsavedData = false;
    uint8_t PageRetries = 0;
    uint16_t RadarPage = 0;
    uint8_t StoringPeriod = 0;
    int32_t RecalculationMethod = 0;
    QString DownloadCaption;
    QString ExportFileName;
    bool ExportConfirmed = false;
    int32_t RadarMultiPage = 0;
    int32_t RadarPagesPerRequest = 1;
    int32_t RazovudPages = 0;
    bool WarnUnknownRecordFormat = true;
    QString SavedProgressLabel;
    // Records of the running download that did not fit their page.
    int32_t RejectedRadarRecords = 0;
    bool ProcessingData = false;
    QElapsedTimer RowWorkEvents;

    // The flow of the download in hand: which reply of a controller-collector download is
    // due, and the user's Abort (the download ends at its next reply, or within about a
    // second; AbortWaitRanOut once that wait ran out and what had come was read).
    enum class CollectorDownloadPhase { Idle, Header, Blocks };
    CollectorDownloadPhase CollectorPhase = CollectorDownloadPhase::Idle;
    bool AbortDownload = false;
    bool AbortWaitRanOut = false;
    // An exchange that ended leaves nothing of that flow.
    void EndFlow()
    {
        CollectorPhase = CollectorDownloadPhase::Idle;
        AbortDownload = false;
        AbortWaitRanOut = false;
    }

    void reset() { *this = DownloadState{}; }
};
