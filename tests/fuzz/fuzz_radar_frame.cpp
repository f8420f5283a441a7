// The radar frame check and the readers of the radar's replies on any bytes:
// nothing is read outside the bytes, every record found lies inside the
// payload, and a frame the check accepts rebuilds to the same payload.
#include "service/RadarDataPages.h"
#include "service/RadarFrame.h"
#include "service/RadarVariables.h"

#include <cstdlib>

namespace {

void checkScan(const RadarPageScan& scan, QByteArrayView frame)
{
    for (const RadarRecordSpan& r : scan.records) {
        if (r.offset < 2 || r.dataBytes < 5 || r.offset + 2 + r.dataBytes > frame.size() - 3)
            std::abort();
        if (static_cast<uint8_t>(frame[r.offset]) != RadarRecordMarker)
            std::abort();
    }
}

void readReply(QByteArrayView frame, int pagesPerRequest)
{
    checkScan(scanSinglePage(frame), frame);
    checkScan(scanMultiPage(frame, pagesPerRequest), frame);
    if (radarPagesReceived(frame) < 1)
        std::abort();
    const QByteArray text = radarInfoText(frame);
    if (text.size() > frame.size())
        std::abort();
    radarInfoMultiPage(text);
    // A variable reply: a name only of two bytes the frame holds.
    const RadarVariableValue variable = parseRadarVariableReply(frame.sliced(1));
    if (!variable.name.isEmpty() && variable.name.size() != 2)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int pagesPerRequest = size > 0 ? 1 + data[0] % 30 : 1;
    const RadarFrameCheck check = checkRadarFrame(bytes);
    if (check.valid()) {
        const RadarFrameCheck again = checkRadarFrame(buildRadarFrame(check.payload()));
        if (!again.valid() || again.payload() != check.payload())
            std::abort();
        readReply(check.frame, pagesPerRequest);
    }
    // The readers also hold on bytes that never passed the check, as long as they frame them.
    if (size >= 5 && data[0] == RadarFrameStart && data[size - 1] == RadarFrameEnd)
        readReply(bytes, pagesPerRequest);
    // And on whole replies built around the bytes, so that pages and records are met.
    const QByteArray built = checkRadarFrame(buildRadarFrame(QByteArray("\x24", 1).append(bytes))).frame;
    readReply(built, pagesPerRequest);
    return 0;
}
