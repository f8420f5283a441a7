/*
 * Received bytes live in buffer_ and are read from head_. next() drops junk up to a start byte,
 * judges the candidate there with checkController or checkRadar, and then emits it, drops its
 * start byte, or waits. radarSearched_ and aheadFrom_ cache scan progress as offsets from the
 * head, so calls on a growing buffer do not rescan, and every move of the head resets them. feed
 * stamps the arrival time that next's silence test reads, and setReplyAwaited, called before next,
 * chooses waiting over that test.
 */
#include "link/FrameScanner.h"

#include "link/ControllerFrame.h"
#include "link/Crc16.h"
#include "link/Crc8.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t RadarStart = 0xF3;
constexpr uint8_t RadarEnd = 0xFC;
constexpr uint8_t RadarEscape = 0xFA;
constexpr int RadarCrcBytes = 2;

bool isStart(uint8_t b)
{
    return b == FrameStart || b == RadarStart;
}

} // namespace

// An escape byte ORs 0xF0 into the byte after it, so 0xFA 0x0C yields 0xFC, and the escape byte
// itself is never copied; an escape as the last body byte has no partner and fails.
bool unescapeRadarBody(QByteArrayView body, QByteArray& out)
{
    out.clear();
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        auto b = static_cast<uint8_t>(body[i]);
        if (b == RadarEscape) {
            if (++i >= body.size())
                return false;
            b = static_cast<uint8_t>(body[i]) | 0xF0;
        }
        out.append(static_cast<char>(b));
    }
    return true;
}

qsizetype FrameScanner::feed(QByteArrayView bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return 0;
    // Consumed bytes are removed only once they reach 4096 or outnumber the unread ones, so the
    // cost of the remove is spread over many frames instead of paid for each one.
    if (head_ > 0 && (head_ >= 4096 || head_ > buffer_.size() / 2)) {
        buffer_.remove(0, head_);
        head_ = 0;
    }
    // Capacity bounds the unread bytes: e.g. with 65530 unread and 10 arriving, 6 are taken and 4
    // returned.
    const qsizetype room = Capacity - size();
    const qsizetype taken = std::min(room, bytes.size());
    buffer_.append(bytes.first(taken));
    if (taken > 0)
        lastByteMs_ = nowMs;
    return bytes.size() - taken;
}

void FrameScanner::clear()
{
    buffer_.clear();
    head_ = 0;
    radarSearched_ = 1;
    aheadFrom_ = 1;
}

qsizetype FrameScanner::takeStaleBytes()
{
    return std::exchange(staleBytes_, 0);
}

void FrameScanner::drop(qsizetype count)
{
    // radarSearched_ and aheadFrom_ are offsets from the head, so moving the head invalidates them
    // and they restart at 1.
    head_ += count;
    dropped_ += count;
    radarSearched_ = 1;
    aheadFrom_ = 1;
    if (head_ == buffer_.size())
        clear();
}

// The CRC covers len - 3 bytes from LEN on. E.g. LEN 6: payload at from+2 and from+3, CRC at
// from+4, end at from+5, line feed at from+6, length 7.
FrameScanner::Verdict FrameScanner::checkController(qsizetype from, qsizetype& length) const
{
    const qsizetype have = size() - from;
    if (have < 2)
        return Verdict::NeedMore;
    const int len = at(from + 1);
    if (len < FrameOverhead)
        return Verdict::Invalid;
    if (have < len)
        return Verdict::NeedMore;
    if (at(from + len - 1) != FrameEnd)
        return Verdict::Invalid;
    const auto* data = reinterpret_cast<const uint8_t*>(buffer_.constData() + head_ + from);
    if (Crc8(data + 1, static_cast<size_t>(len - 3)) != at(from + len - 2))
        return Verdict::Invalid;
    // The line feed is checked only after the CRC, so a frame still waiting for it stays NeedMore
    // rather than Invalid.
    if (have < len + 1)
        return Verdict::NeedMore;
    if (at(from + len) != FrameLineFeed)
        return Verdict::Invalid;
    length = len + 1;
    return Verdict::Complete;
}

qsizetype FrameScanner::completeReplyAtEnd() const
{
    // A reply ends in its line feed and is at most LEN 255 and that line feed long.
    if (size() <= FrameOverhead || at(size() - 1) != FrameLineFeed)
        return -1;
    // Starting at 1 skips the head candidate, no reply starts more than 256 bytes before the end,
    // and i + 4 < size leaves room for the smallest frame plus its line feed.
    for (qsizetype i = std::max<qsizetype>(1, size() - 0xFF - 1); i + FrameOverhead < size(); ++i) {
        qsizetype length = 0;
        if (at(i) == FrameStart && checkController(i, length) == Verdict::Complete && i + length == size())
            return i;
    }
    return -1;
}

FrameScanner::Verdict FrameScanner::checkRadar(qsizetype from, qsizetype& searched, qsizetype& length) const
{
    const qsizetype have = size();
    qsizetype end = -1;
    for (qsizetype i = std::max(searched, from + 1); i < have; ++i) {
        const uint8_t b = at(i);
        if (b == RadarStart)
            return Verdict::Invalid;  // never inside a radar frame
        if (b == RadarEnd) {
            end = i;
            break;
        }
    }
    if (end < 0) {
        searched = have;
        return have - from >= MaxRadarFrame ? Verdict::Invalid : Verdict::NeedMore;
    }
    QByteArray body;
    if (!unescapeRadarBody(QByteArrayView(buffer_).sliced(head_ + from + 1, end - from - 1), body))
        return Verdict::Invalid;
    // At least one payload byte (the reply code) plus the two CRC bytes.
    if (body.size() < 1 + RadarCrcBytes)
        return Verdict::Invalid;
    const qsizetype payload = body.size() - RadarCrcBytes;
    if (payload > 0xFFFF)
        return Verdict::Invalid;
    const uint16_t crc = crc16Buffer(reinterpret_cast<const uint8_t*>(body.constData()), static_cast<uint16_t>(payload));
    // The CRC travels low byte first.
    const uint16_t sent = static_cast<uint16_t>(static_cast<uint8_t>(body[payload]) |
                                                (static_cast<uint8_t>(body[payload + 1]) << 8));
    // length is set before the CRC verdict so that a Corrupt frame can still be cut out whole.
    length = end - from + 1;
    if (crc == sent)
        return Verdict::Complete;
    // A reply inside it means the start byte was stray, not a frame gone bad.
    for (qsizetype i = from + 1; i < end; ++i) {
        qsizetype inner = 0;
        if (at(i) == FrameStart && checkController(i, inner) == Verdict::Complete)
            return Verdict::Invalid;
    }
    return Verdict::Corrupt;
}

qsizetype FrameScanner::completeFrameAhead()
{
    // Positions before aheadFrom_ began no frame; more bytes cannot change that.
    qsizetype undecided = -1;
    for (qsizetype i = std::max<qsizetype>(1, aheadFrom_); i < size(); ++i) {
        if (!isStart(at(i)))
            continue;
        qsizetype length = 0;
        qsizetype searched = 0;
        const Verdict verdict = at(i) == FrameStart ? checkController(i, length) : checkRadar(i, searched, length);
        if (verdict == Verdict::Complete)
            return i;
        if (verdict == Verdict::NeedMore && undecided < 0)
            undecided = i;
    }
    aheadFrom_ = undecided < 0 ? size() : undecided;
    return -1;
}

std::optional<FrameScanner::Frame> FrameScanner::next(qint64 nowMs, bool corruptRadar)
{
    for (;;) {
        qsizetype junk = 0;
        while (junk < size() && !isStart(at(junk)))
            ++junk;
        if (junk > 0)
            drop(junk);
        if (isEmpty())
            return std::nullopt;

        const Kind kind = at(0) == FrameStart ? Kind::Controller : Kind::Radar;
        qsizetype length = 0;
        // The radar check resumes from radarSearched_, which persists across calls while the same
        // candidate stays at the head.
        const Verdict verdict =
            kind == Kind::Controller ? checkController(0, length) : checkRadar(0, radarSearched_, length);
        if (verdict == Verdict::Complete || (verdict == Verdict::Corrupt && corruptRadar)) {
            // A Corrupt frame reaches here only with corruptRadar, and it comes out with intact
            // false.
            Frame frame{kind, buffer_.mid(head_, length), verdict == Verdict::Complete};
            head_ += length;
            radarSearched_ = 1;
            aheadFrom_ = 1;
            if (head_ == buffer_.size())
                clear();
            return frame;
        }
        if (verdict == Verdict::NeedMore && awaited_) {
            // The reply is due, and serial adapters pause inside frames: the
            // candidate waits. A whole frame behind it shows it a stray start.
            if (const qsizetype ahead = completeFrameAhead(); ahead > 0) {
                // completeFrameAhead starts at 1, so ahead is never the head itself and the drop
                // always advances.
                drop(ahead);
                continue;
            }
            return std::nullopt;
        }
        if (verdict == Verdict::NeedMore) {
            // A whole reply that ends what has come cannot lie inside the
            // candidate: the candidate is a stray start byte, and the reply
            // need not wait for the silence.
            if (const qsizetype reply = completeReplyAtEnd(); reply > 0) {
                drop(reply);
                continue;
            }
            if (nowMs - lastByteMs_ < StaleMs)
                return std::nullopt;
            // Silent too long: this start byte began no frame.
            const qsizetype before = size();
            // The start byte goes, then any non-start bytes after it, and all of them are counted
            // as stale.
            drop(1);
            qsizetype more = 0;
            while (more < size() && !isStart(at(more)))
                ++more;
            drop(more);
            staleBytes_ += before - size();
            continue;
        }
        // Invalid, or Corrupt without corruptRadar: only the start byte goes, so a frame that
        // starts inside the candidate is still found.
        drop(1);
    }
}
