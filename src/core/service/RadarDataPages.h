#pragma once

#include "link/RadarPages.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// The radar's DivoRedu memory as it comes in page replies. All positions are
// indices into the unescaped frame (0 is the F3, 1 the reply code, the CRC
// sits in the last three bytes before and with the FC).
inline constexpr int RadarLastPage = 2047;
inline constexpr uint8_t RadarRecordMarker = 0xAA;
// Single-page replies: fixed slots of marker, unused length byte and 22 data bytes.
inline constexpr int RadarSlotBytes = 24;
inline constexpr int RadarSlotDataBytes = 22;
// A record holds at least its Unix time and unit code after marker and length.
inline constexpr int RadarRecordMinLength = 2 + 4 + 1;
inline constexpr uint8_t RadarRecordFormat = 1;

// One record found in a page reply: its 0xAA and the data bytes after the length byte.
struct RadarRecordSpan
{
    int offset = 0;
    int dataBytes = 0;
    bool operator==(const RadarRecordSpan&) const = default;
};

struct RadarPageScan
{
    std::vector<RadarRecordSpan> records;
    // Record format versions other than the known one, in the order met.
    std::vector<int> unknownVersions;
    int zeroLengthRecords = 0;
    // Records that do not fit their page (nor the reply) or are too short for
    // their time and unit: where each lies and its length byte. The rest of its page is
    // skipped (a single page: the rest of the reply).
    struct Broken
    {
        int offset = 0;
        int length = 0;
        bool operator==(const Broken&) const = default;
    };
    std::vector<Broken> brokenRecords;
};

// The first byte after the reply code starts a record; anything else means the
// radar has nothing more to give.
bool radarReplyHasRecords(QByteArrayView frame);

// A 0x10 reply: slots that begin below index 258 (at most 11 a page).
RadarPageScan scanSinglePage(QByteArrayView frame);

// A 0x24 reply of up to pagesPerRequest pages: records (0xAA, L, L-2 data
// bytes) and page headers (a run of 0xFF, the format version, 7 more bytes).
RadarPageScan scanMultiPage(QByteArrayView frame, int pagesPerRequest);

// Pages a multi-page reply carried: its payload after the code in whole
// pages, at least one, so that a download neither skips nor repeats a page.
int radarPagesReceived(QByteArrayView frame);

// The text of a 0x0E reply: from index 2 up to a NUL or the CRC.
QByteArray radarInfoText(QByteArrayView frame);
// Whether the text's "CAP=" value (hexadecimal) has bit 0 set; false without one.
bool radarInfoMultiPage(QByteArrayView text);
