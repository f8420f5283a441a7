#include "service/RadarDataPages.h"

#include "service/RadarFrame.h"

#include <algorithm>

namespace {

constexpr int SlotStartLimit = 258;
constexpr int SingleScanLimit = 400;
constexpr uint8_t HeaderFill = 0xFF;
constexpr int HeaderBytesAfterVersion = 7;
// The bytes after a multi-page reply's pages that the scan may still look at.
constexpr int MultiScanSlack = 5;
// Where the first page of a reply begins, after the start byte and the reply code.
constexpr int FirstPageIndex = 2;

int byteAt(QByteArrayView frame, int index)
{
    return static_cast<uint8_t>(frame[index]);
}

// First index past the payload: where the CRC begins.
int payloadEnd(QByteArrayView frame)
{
    return static_cast<int>(frame.size()) - 3;
}

} // namespace

bool radarReplyHasRecords(QByteArrayView frame)
{
    return frame.size() > 2 && byteAt(frame, 2) == RadarRecordMarker;
}

RadarPageScan scanSinglePage(QByteArrayView frame)
{
    RadarPageScan scan;
    const int length = static_cast<int>(frame.size());
    const int end = payloadEnd(frame);
    // From the reply code on: the first slot can begin right after it.
    int i = 1;
    while (i < length && i < SingleScanLimit) {
        if (byteAt(frame, i) == RadarFrameEnd)
            break;
        const int next = i + 1;
        if (next < SlotStartLimit && next < length && byteAt(frame, next) == RadarRecordMarker) {
            if (next + RadarSlotBytes > end) {
                scan.brokenRecords.push_back({next, RadarSlotBytes});
                break;
            }
            scan.records.push_back({next, RadarSlotDataBytes});
            // The slot's last byte is looked at next: an end byte there stops the scan.
            i = next + RadarSlotBytes - 1;
            continue;
        }
        ++i;
    }
    return scan;
}

RadarPageScan scanMultiPage(QByteArrayView frame, int pagesPerRequest)
{
    RadarPageScan scan;
    const int length = static_cast<int>(frame.size());
    const int end = payloadEnd(frame);
    const int limit = pagesPerRequest * RadarPageBytes + MultiScanSlack;
    bool header = false;
    int i = 1;
    while (i < length) {
        if ((byteAt(frame, i) == RadarFrameEnd && i == length - 1) || i > length - 3)
            break;
        ++i;
        const int b = byteAt(frame, i);
        if (b == HeaderFill) {
            header = true;
            continue;
        }
        if (header && i < end) {
            header = false;
            if (b != RadarRecordFormat)
                scan.unknownVersions.push_back(b);
            i += HeaderBytesAfterVersion;
            continue;
        }
        if (b == RadarRecordMarker && i < end) {
            const int recordLength = byteAt(frame, i + 1);
            if (recordLength == 0) {
                ++scan.zeroLengthRecords;
                continue;
            }
            const int pageEnd = FirstPageIndex + ((i - FirstPageIndex) / RadarPageBytes + 1) * RadarPageBytes;
            if (recordLength < RadarRecordMinLength || i + recordLength > std::min(end, pageEnd)) {
                // The rest of this page cannot be trusted; the next page starts afresh.
                scan.brokenRecords.push_back({i, recordLength});
                header = false;
                i = pageEnd - 1;
            } else {
                scan.records.push_back({i, recordLength - 2});
                i += recordLength - 1;
            }
        }
        if (i >= limit)
            break;
    }
    return scan;
}

int radarPagesReceived(QByteArrayView frame)
{
    const int afterCode = static_cast<int>(frame.size()) - RadarFrameOverhead - 1;
    return std::max(1, afterCode / RadarPageBytes);
}

QByteArray radarInfoText(QByteArrayView frame)
{
    const int end = payloadEnd(frame);
    QByteArray text;
    for (int i = 2; i < end; ++i) {
        if (frame[i] == '\0')
            break;
        text.append(frame[i]);
    }
    return text;
}

bool radarInfoMultiPage(QByteArrayView text)
{
    const qsizetype at = text.indexOf(QByteArrayView("CAP="));
    if (at < 0)
        return false;
    // Only bit 0 counts, and that is bit 0 of the last hexadecimal digit.
    int lastDigit = 0;
    for (qsizetype i = at + 4; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        lastDigit = digit;
    }
    return (lastDigit & 1) != 0;
}
