// Handlers whose work is not written yet. Each moves to the folder of its
// subsystem when it is.
#include "app/MainForm.h"

void TMainForm::MenuDataRecalcClick() {}
void TMainForm::Button1Click() {}
// Hooks of the maintenance commands and the bootloader upload for later work.

#include "config/CommonForm.h"
#include "link/ReplyPayload.h"



// The connect sequence runs through these; the dialogs' own work fills them.

// ---- radar records: kept as they arrive until the row building is joined in

// The record's raw bytes, its time the Unix time read as UTC.
void TMainForm::AddRadarRecord(const uint8_t* record, int dataBytes)
{
    constexpr double UnixEpochInDays = 25569.0;
    if (record[0] != 0xAA || dataBytes < 4)
        return;
    const uint32_t unix = static_cast<uint32_t>(record[2]) | (static_cast<uint32_t>(record[3]) << 8) |
                          (static_cast<uint32_t>(record[4]) << 16) | (static_cast<uint32_t>(record[5]) << 24);
    MeasurementRecord stored;
    stored.Time = UnixEpochInDays + unix / 86400.0;
    stored.Raw = QByteArray(reinterpret_cast<const char*>(record + 2), dataBytes);
    DataRecords.push_back(std::move(stored));
}
// The rows, the quarter-hour correction and the merges (RadarRecords,
// RowCorrection::ProcessDivoReduRows) are joined in here next; until then the
// records stay in DataRecords.
bool TMainForm::ProcessRadarRecords()
{
    return true;
}
