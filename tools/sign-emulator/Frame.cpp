/*
 * Builds the sign's reply frames and cuts the program's byte stream into frames, bad frames and
 * junk. FrameReader keeps the bytes it has not yet parsed. feed appends bytes and parses them,
 * expire gives up on a partial frame after kStaleUs, and deadlineUs tells the caller when expire
 * is due. Bytes skipped between frames collect in m_junk and are emitted as one Junk unit just
 * before the next frame, so the units keep the order of the bytes on the line.
 */
#include "Frame.h"

#include "RadarFrame.h"

#include <algorithm>

namespace emu {

// Bitwise CRC: each byte is XORed into the register, which is then shifted eight times, XORing in
// 0x31 whenever the top bit falls out.
std::uint8_t crc8(ByteView bytes)
{
    std::uint8_t reg = 0;
    for (std::uint8_t b : bytes) {
        reg ^= b;
        for (int i = 0; i < 8; ++i)
            reg = (reg & 0x80) ? static_cast<std::uint8_t>((reg << 1) ^ 0x31) : static_cast<std::uint8_t>(reg << 1);
    }
    return reg;
}

Bytes encodeSignFrame(ByteView payload)
{
    Bytes frame;
    frame.reserve(payload.size() + 5);
    frame.push_back(kFrameStart);
    // LEN counts the whole frame except the line feed: AA, LEN, payload, CRC and 0D. For the
    // payload 'y', LEN is 5, and the CRC on the next line covers LEN and the payload.
    frame.push_back(static_cast<std::uint8_t>(payload.size() + 4));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(crc8(ByteView(frame).subspan(1)));
    frame.push_back(kFrameEnd);
    frame.push_back(kLineFeed);
    return frame;
}

std::vector<RxUnit> FrameReader::feed(ByteView bytes, std::int64_t nowUs)
{
    std::vector<RxUnit> out;
    if (bytes.empty()) return out;
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    m_lastByteUs = nowUs;
    parse(out);
    return out;
}

std::vector<RxUnit> FrameReader::expire(std::int64_t nowUs)
{
    std::vector<RxUnit> out;
    // Drops one stale byte at a time and reparses after each, so a complete frame behind a dead
    // start byte is still found. m_lastByteUs does not move, so the loop goes on until the buffer
    // is empty.
    while (!m_buffer.empty() && nowUs - m_lastByteUs >= kStaleUs) {
        m_junk.push_back(m_buffer.front());
        m_buffer.erase(m_buffer.begin());
        parse(out);
    }
    flushJunk(out);
    return out;
}

std::int64_t FrameReader::deadlineUs() const
{
    // Returns -1 while the buffer is empty, since nothing is then waiting to go stale.
    return m_buffer.empty() ? -1 : m_lastByteUs + kStaleUs;
}

void FrameReader::reset()
{
    m_buffer.clear();
    m_junk.clear();
}

void FrameReader::parse(std::vector<RxUnit>& out)
{
    std::size_t i = 0;
    while (i < m_buffer.size()) {
        // A radar frame runs from its start byte to the first kRadarEnd, with both counted in
        // length. Parsing waits while no end byte has come and fewer than kMaxRadarFrame bytes are
        // buffered. With no end byte within that limit, or a frame longer than it, the start byte
        // becomes junk.
        if (m_buffer[i] == kRadarStart) {
            const auto from = m_buffer.begin() + static_cast<std::ptrdiff_t>(i) + 1;
            const auto end = std::find(from, m_buffer.end(), kRadarEnd);
            const std::size_t length = static_cast<std::size_t>(end - m_buffer.begin()) - i + 1;
            if (end == m_buffer.end() && m_buffer.size() - i < kMaxRadarFrame) break;  // rest not here yet
            if (end == m_buffer.end() || length > kMaxRadarFrame) {
                m_junk.push_back(m_buffer[i++]);
                continue;
            }
            flushJunk(out);
            RxUnit unit;
            unit.bytes.assign(m_buffer.begin() + static_cast<std::ptrdiff_t>(i), end + 1);
            if (auto payload = decodeRadarFrame(unit.bytes, unit.reason)) {
                unit.kind = RxUnit::Kind::RadarFrame;
                unit.radarPayload = std::move(*payload);
            } else {
                unit.kind = RxUnit::Kind::BadFrame;
            }
            out.push_back(std::move(unit));
            i += length;
            continue;
        }
        if (m_buffer[i] != kFrameStart) {
            m_junk.push_back(m_buffer[i++]);
            continue;
        }
        // A sign frame needs LEN of at least 4 and, once all LEN bytes are in, an end byte at the
        // last place. Otherwise only the start byte becomes junk and scanning resumes at the next
        // byte. The CRC covers bytes 1 to len-3, that is LEN and the payload, as encodeSignFrame
        // computes it. A line feed after a frame ends up as junk.
        if (i + 1 >= m_buffer.size()) break;  // LEN not here yet
        const std::size_t len = m_buffer[i + 1];
        if (len < 4) {
            m_junk.push_back(m_buffer[i++]);
            continue;
        }
        if (i + len > m_buffer.size()) break;  // rest not here yet
        const ByteView candidate(m_buffer.data() + i, len);
        if (candidate[len - 1] != kFrameEnd) {
            m_junk.push_back(m_buffer[i++]);
            continue;
        }
        flushJunk(out);
        RxUnit unit;
        unit.bytes.assign(candidate.begin(), candidate.end());
        if (crc8(candidate.subspan(1, len - 3)) == candidate[len - 2]) {
            unit.kind = RxUnit::Kind::Frame;
        } else {
            unit.kind = RxUnit::Kind::BadFrame;
            unit.reason = "crc";
        }
        out.push_back(std::move(unit));
        i += len;
    }
    // Only the bytes parsed so far are dropped; a partial frame stays for the next feed or expire.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(i));
    flushJunk(out);
}

void FrameReader::flushJunk(std::vector<RxUnit>& out)
{
    if (m_junk.empty()) return;
    RxUnit unit;
    unit.kind = RxUnit::Kind::Junk;
    unit.bytes = std::move(m_junk);
    // Cleared after the move, since a moved-from vector is left in an unspecified state.
    m_junk.clear();
    out.push_back(std::move(unit));
}

}  // namespace emu
