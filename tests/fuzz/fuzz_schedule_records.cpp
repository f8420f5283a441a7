// The decoders of the schedule replies ('f', 'k', 'm' with 8- or 9-byte
// records) and of the special days ('q') on any bytes, through to the grid
// rows: nothing read beyond the bytes, and what a row holds goes back out as
// the record it came from.
#include "config/GridRows.h"
#include "config/HolidayRecord.h"
#include "config/ScheduleRecord.h"

#include <cstdlib>

namespace {

// Aborts rather than asserts, so the check stays in a build with NDEBUG and the fuzzer records the
// input as a crash.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList modes = {QStringLiteral("Mode 0"), QStringLiteral("Mode 1")};
    // The same input bytes are decoded once for each record layout, so every input exercises both
    // sizes.
    for (const int recordSize : {ScheduleRecord::ShortSize, ScheduleRecord::FullSize}) {
        const DaySchedule day = DecodeSchedule(data, size, recordSize);
        // The written reply is one lead byte followed by five records of recordSize bytes each,
        // whatever the decoded input held.
        const std::vector<uint8_t> written = EncodeSchedule('H', day, recordSize);
        check(written.size() == static_cast<size_t>(1 + 5 * recordSize));
        // Decoding what was just written must return the same day: any field the encoder writes
        // but the decoder loses fails here.
        check(DecodeSchedule(written.data(), written.size(), recordSize) == day);
        for (const ScheduleRecord& record : day) {
            // An unused record has no row to fill, so it is not compared.
            if (!record.Used)
                continue;
            GridRow row;
            QString text;
            // The fourth argument tells the row which layout the record came from; false back
            // means the time could not be shown, and such a record has no row to read back.
            const bool timeOk = GridRows::ScheduleIntoRow(record, row, modes, recordSize == ScheduleRecord::ShortSize,
                                                          QStringLiteral("HH:mm"), text);
            if (!timeOk)
                continue;
            const std::optional<ScheduleRecord> back = GridRows::ScheduleFromRow(row);
            check(back.has_value());
            // The comparison covers the values a row carries; Used is not compared, as only used
            // records reach this point.
            check(back->SpeedMin == record.SpeedMin && back->SpeedMax == record.SpeedMax &&
                  back->SpeedLimit == record.SpeedLimit && back->SpeedFlash == record.SpeedFlash &&
                  back->Mode == record.Mode && back->SlowDown == record.SlowDown && back->Hour == record.Hour &&
                  back->Minute == record.Minute);
        }
    }
    // Special days go through the same round trip: whatever is decoded must encode to the fixed
    // 41-byte block led by 'P' and decode back unchanged.
    const SpecialDays days = DecodeSpecialDays(data, size);
    const std::vector<uint8_t> written = EncodeSpecialDays(days);
    check(written.size() == 41 && written[0] == 'P');
    check(DecodeSpecialDays(written.data(), written.size()) == days);
    const QStringList names = {QStringLiteral("Weekdays"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};
    for (const SpecialDayRecord& day : days) {
        if (!day.Used)
            continue;
        GridRow row;
        QString text;
        // A record the row refuses is skipped, as with the schedule records above.
        if (!GridRows::SpecialDayIntoRow(day, row, names, QStringLiteral("yyyy.MM.dd"), text))
            continue;
        const std::optional<SpecialDayRecord> back = GridRows::SpecialDayFromRow(row);
        // Only the type, month and day must come back from the row.
        check(back.has_value() && back->Type == day.Type && back->Month == day.Month && back->Day == day.Day);
    }
    return 0;
}
