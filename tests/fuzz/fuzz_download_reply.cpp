// The download header and data-block decoders on any reply payload: they never
// read outside it, a block never yields more records than it declares or holds,
// and every record becomes a row that fits the table.
#include "data/CollectorDownload.h"
#include "data/RowStatistics.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView payload(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using namespace CollectorDownload;

    if (const auto header = DecodeHeader(payload)) {
        if (header->Ident.size() > IdentSize || ClassHeaderTexts(header->ClassBound, header->ClassStep).size() != 20)
            std::abort();
    }
    if (const auto block = DecodeBlock(payload)) {
        const qsizetype held = (payload.size() - 2) / RecordSize;
        if (static_cast<qsizetype>(block->Records.size()) > held ||
            static_cast<int>(block->Records.size()) > block->DeclaredCount)
            std::abort();
        for (const RecordBytes& bytes : block->Records) {
            const Record record = DecodeRecord(bytes);
            for (const bool detector : {false, true}) {
                if (RowCells(record, detector, QStringLiteral("d"), QStringLiteral("e")).size() > 26)
                    std::abort();
            }
            std::array<int32_t, ClassCount> counts{};
            for (size_t k = 0; k < counts.size(); ++k)
                counts[k] = record.Counts[k] - (bytes[49] & 1 ? 30000 : 0);
            (void)ComputeRowStatistics(bytes[49] & 0x0F, counts);
        }
    } else if (size >= 2) {
        std::abort();
    }
    return 0;
}
