#pragma once

#include "link/RadarPages.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

// The receive side of the line, in the manner of a driver's receive state
// machine: bytes in, complete frames out. A controller frame comes out with
// its line feed (0xAA ... 0x0D 0x0A, CRC checked), a radar frame up to its end
// byte (0xF3 ... 0xFC, still escaped, CRC checked). A start byte that begins
// no valid frame (bad length, bad CRC, end byte or line feed out of place, no
// radar end byte within a radar frame's largest size) is dropped alone and the
// scan goes on at the next start byte, so a reply behind a stray 0xAA is still
// found. While nothing is awaited, a candidate that stays incomplete for
// StaleMs of silence is no frame either: again only its start byte goes; a
// whole reply that ends the bytes held is taken at once instead. While a reply
// is awaited, a candidate is kept however long the line pauses inside it
// (serial adapters do), and a complete frame anywhere behind it is taken at
// once. Bytes outside any frame are dropped.
// While a radar reply is awaited, a complete radar frame whose CRC is wrong
// comes out too, marked not intact, so that the radar side can ask again;
// never when a controller reply lies inside it.
class FrameScanner
{
public:
    enum class Kind { Controller, Radar };
    struct Frame
    {
        Kind kind;
        QByteArray bytes;
        // False for a radar frame given out with a wrong CRC.
        bool intact = true;
    };

    // Bytes held at most; far above the largest frame of either kind.
    static constexpr qsizetype Capacity = 64 * 1024;
    static constexpr qint64 StaleMs = 200;
    // The longest radar reply that can be asked for: the pages of the largest
    // multi-page request with code and CRC, every byte escaped, and the start
    // and end byte.
    static constexpr qsizetype MaxRadarFrame = 2 + 2 * (1 + RadarMaxPagesPerRequest * RadarPageBytes + 2);

    // Appends what fits; returns how many bytes did not fit and were dropped.
    qsizetype feed(QByteArrayView bytes, qint64 nowMs);
    // The next complete frame, or nullopt when what is left is nothing or an
    // incomplete frame that may still be completed. With corruptRadar a
    // complete radar frame with a wrong CRC is given out rather than dropped.
    std::optional<Frame> next(qint64 nowMs, bool corruptRadar = false);

    // Whether a reply is awaited now; the receive tick says so before each scan.
    void setReplyAwaited(bool awaited) { awaited_ = awaited; }

    qsizetype size() const { return buffer_.size() - head_; }
    bool isEmpty() const { return size() == 0; }
    void clear();

    // Bytes given up since the last call because a candidate fell silent.
    qsizetype takeStaleBytes();
    // Bytes dropped as junk or as start bytes of no frame, all told.
    qint64 droppedBytes() const { return dropped_; }

private:
    enum class Verdict { Complete, Corrupt, Invalid, NeedMore };
    // The controller frame that would begin `from` bytes after the head.
    Verdict checkController(qsizetype from, qsizetype& length) const;
    // Where a complete controller reply begins that ends exactly where the
    // bytes held end; -1 when there is none.
    qsizetype completeReplyAtEnd() const;
    // The radar frame that would begin `from` bytes after the head; its end
    // byte is looked for from `searched` on, which is left where that stopped.
    Verdict checkRadar(qsizetype from, qsizetype& searched, qsizetype& length) const;
    // Where the first complete frame behind the candidate at the head begins;
    // -1 when there is none yet.
    qsizetype completeFrameAhead();
    uint8_t at(qsizetype i) const { return static_cast<uint8_t>(buffer_[head_ + i]); }
    void drop(qsizetype count);

    QByteArray buffer_;
    qsizetype head_ = 0;
    // How far the radar candidate at the head has been searched for its end byte.
    qsizetype radarSearched_ = 1;
    // Where completeFrameAhead looks first: no frame begins between the head and it.
    qsizetype aheadFrom_ = 1;
    qint64 lastByteMs_ = 0;
    qsizetype staleBytes_ = 0;
    qint64 dropped_ = 0;
    bool awaited_ = false;
};

// Unescapes the bytes of a radar frame between its start and end byte; false
// for an escape byte with nothing after it.
bool unescapeRadarBody(QByteArrayView body, QByteArray& out);
