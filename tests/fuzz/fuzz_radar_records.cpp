// Radar statistics records on any bytes, through the whole row chain: records
// are never read past the bytes handed over, every row keeps its own record,
// no row grows beyond the table, and the chain always ends.
//
// Input: one control byte (bit 0 the sign's unit, bits 1-2 the storing
// period, bit 3 the merge method), then records as a page holds them: 0xAA,
// the length L of the whole record, and L - 2 bytes (fewer at the end).
#include "data/DataTable.h"
#include "data/RadarRecords.h"
#include "data/RowCorrection.h"

#include <algorithm>
#include <cstdlib>
#include <time.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    std::vector<MeasurementRecord> records;
    size_t pos = 1;
    while (pos < size && records.size() < 200) {
        if (data[pos] != RadarRecords::RecordMarker) {
            ++pos;
            continue;
        }
        const size_t length = pos + 1 < size ? data[pos + 1] : 0;
        const size_t available = std::min(size - pos, std::max<size_t>(length, 2));
        // Handed over in a buffer of its own, so that a read past it is caught.
        const std::vector<char> bytes(data + pos, data + pos + available);
        const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (const auto record = RadarRecords::DecodeRecord(view)) {
            if (record->Raw.size() != view.size() - 2)
                std::abort();
            records.push_back(*record);
        }
        pos += available;
    }
    const size_t decoded = records.size();

    DataTable table;
    RadarRecords::BuildContext build;
    build.Unit = control & 1 ? RadarRecords::SpeedUnit::Mph : RadarRecords::SpeedUnit::Kmh;
    build.GridText = [](double time) { return QString::number(time, 'f', 6); };
    build.Log = [](const QString&) {};
    const auto result = RadarRecords::BuildRowsFromRecords(table, records, build);
    if (result.RowsBuilt != table.DataRowCount() || table.DataRowCount() > static_cast<int>(decoded) ||
        !records.empty() || (result.Warnings & ~7) != 0)
        std::abort();

    RowCorrection::Context context;
    context.Kmh = build.Unit == RadarRecords::SpeedUnit::Kmh;
    context.GridText = build.GridText;
    context.Log = build.Log;
    RowCorrection::ProcessDivoReduRows(table, static_cast<uint8_t>((control >> 1) & 3), (control >> 3) & 1, context);
    for (int r = 1; r <= table.DataRowCount(); ++r) {
        if (!table.Record(r) || table.Row(r).size() > DataTable::DefaultColumns)
            std::abort();
    }
    if (table.DataRowCount() > 2 * static_cast<int>(decoded))
        std::abort();
    return 0;
}
