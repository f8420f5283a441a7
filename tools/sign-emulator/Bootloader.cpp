/*
 * Emulates a bootloader on a byte stream. Bytes from the host go into a buffer through feed, and
 * process hands them to header or page parsing by phase, returning the prompt bytes to send back.
 * poll and deadlineUs drive the timed parts: dropping a partial record after a quiet spell,
 * repeating the waiting prompt, and leaving when no header follows a restart entry. A header fixes
 * the page count, pages arrive from the highest number down into an image buffer, and on
 * completion the image is written to a file. A pending m_fault makes one transfer misbehave at a
 * chosen point and then clears itself.
 */
#include "Bootloader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace emu {

namespace {

// Single-byte markers: the first byte of a header and of a page record, then the three replies:
// waiting for a header, send the next page, and transfer complete.
constexpr std::uint8_t kHeaderMarker = '*';
constexpr std::uint8_t kRecordMarker = ':';
constexpr std::uint8_t kWaiting = '?';
constexpr std::uint8_t kNextPage = '#';
constexpr std::uint8_t kComplete = '=';

// Bytes are added modulo 256, so 0x80 and 0x80 sum to zero; an empty view also counts as zero.
bool sumsToZero(ByteView bytes)
{
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    return sum == 0;
}

// Bytes at positions at and at+1 form a big-endian number, e.g. 0x01 0x02 gives 258; the caller
// must make sure both bytes exist.
unsigned bigEndian16(ByteView bytes, std::size_t at)
{
    return static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1]);
}

}  // namespace

// Gives text that parseBootFault accepts: the kind name, plus a space and the page count for the
// kinds that take one.
std::string BootFault::describe() const
{
    switch (kind) {
    case Kind::ExtraPrompt: return "extra-prompt";
    case Kind::EarlyEnd: return "early-end " + std::to_string(pages);
    case Kind::Silence: return "silence " + std::to_string(pages);
    case Kind::Restart: return "restart " + std::to_string(pages);
    }
    return {};
}

// The name ends at the first space and the trimmed rest is the count. Text after extra-prompt
// sends it on to the unknown-name error. On failure error is set and nullopt returned; on success
// error is left untouched.
std::optional<BootFault> parseBootFault(std::string_view faultText, std::string& error)
{
    faultText = trim(faultText);
    const auto space = faultText.find(' ');
    const std::string_view name = faultText.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view() : trim(faultText.substr(space + 1));
    BootFault fault;
    if (name == "extra-prompt" && value.empty()) {
        fault.kind = BootFault::Kind::ExtraPrompt;
        return fault;
    }
    if (name == "early-end") fault.kind = BootFault::Kind::EarlyEnd;
    else if (name == "silence") fault.kind = BootFault::Kind::Silence;
    else if (name == "restart") fault.kind = BootFault::Kind::Restart;
    else {
        error = "boot fault: extra-prompt, early-end N, silence N or restart N";
        return std::nullopt;
    }
    // A count above kMaxPages, or text that parseNumber rejects, gives the error; a count of 0
    // passes this check.
    const auto pages = parseNumber(value);
    if (!pages || *pages > static_cast<long>(Bootloader::kMaxPages)) {
        error = "boot fault " + std::string(name) + ": a page count of 0 to 1024";
        return std::nullopt;
    }
    fault.pages = static_cast<int>(*pages);
    return fault;
}

// promptIntervalUs sets how often the waiting prompt repeats, and restartUs how long after a
// restart entry a header may take before the bootloader leaves.
Bootloader::Bootloader(FrameLog& log, std::string imagePath, std::int64_t promptIntervalUs, std::int64_t restartUs)
    : m_log(log), m_imagePath(std::move(imagePath)), m_promptIntervalUs(promptIntervalUs), m_restartUs(restartUs)
{
}

// No leave deadline is set; askAtOnce makes the first prompt due now instead of one interval
// later, and poll sends it.
void Bootloader::enter(std::int64_t nowUs, bool askAtOnce, std::string_view reason)
{
    m_log.event("BOOT", "enter " + std::string(reason));
    m_phase = Phase::WaitingHeader;
    m_buffer.clear();
    m_nextPromptUs = askAtOnce ? nowUs : nowUs + m_promptIntervalUs;
    m_leaveAtUs = -1;
}

// No timed prompts are scheduled, and if no header arrives by nowUs + restartUs, poll leaves. Junk
// is still answered, but while this deadline stands it schedules no further prompt.
void Bootloader::enterForRestart(std::int64_t nowUs)
{
    m_log.event("BOOT", "enter restart");
    m_phase = Phase::WaitingHeader;
    m_buffer.clear();
    m_nextPromptUs = -1;
    m_leaveAtUs = nowUs + m_restartUs;
}

// Does nothing when not active; otherwise drops all state and logs a restart leave.
void Bootloader::leave()
{
    if (!active()) return;
    m_log.event("BOOT", "leave restart");
    m_phase = Phase::Off;
    m_buffer.clear();
    m_nextPromptUs = -1;
    m_leaveAtUs = -1;
}

// The arrival time is kept for the stale timeout, then the buffer is parsed as far as it allows;
// the returned bytes are the replies to send.
Bytes Bootloader::feed(ByteView bytes, std::int64_t nowUs)
{
    Bytes prompts;
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    m_lastByteUs = nowUs;
    process(prompts, nowUs);
    return prompts;
}

// A partial record quiet for kStaleUs is dropped first, so the checks below, which need an empty
// buffer, can act in the same call. When both are due, leaving wins over prompting.
Bytes Bootloader::poll(std::int64_t nowUs)
{
    Bytes prompts;
    if (!m_buffer.empty() && nowUs - m_lastByteUs >= kStaleUs) {
        m_log.frame("BOOT", "partial " + std::to_string(m_buffer.size()) + " dropped", m_buffer);
        m_buffer.clear();
    }
    if (m_phase == Phase::WaitingHeader && m_buffer.empty() && m_leaveAtUs >= 0 && nowUs >= m_leaveAtUs) {
        m_log.event("BOOT", "leave no-header");
        m_phase = Phase::Off;
        m_leaveAtUs = -1;
        return prompts;
    }
    if (m_phase == Phase::WaitingHeader && m_buffer.empty() && m_nextPromptUs >= 0 && nowUs >= m_nextPromptUs) {
        prompts.push_back(kWaiting);
        m_nextPromptUs = nowUs + m_promptIntervalUs;
    }
    return prompts;
}

// Returns the earliest time poll has work, or -1 for none: the stale limit while bytes wait,
// otherwise, while waiting for a header, the sooner of the next prompt and the leave time, each
// counted only when not negative. With an empty buffer, a prompt at 5000 and no leave time, it
// gives 5000.
std::int64_t Bootloader::deadlineUs() const
{
    std::int64_t deadline = -1;
    if (!m_buffer.empty()) deadline = m_lastByteUs + kStaleUs;
    if (m_phase == Phase::WaitingHeader && m_buffer.empty()) {
        for (const std::int64_t t : {m_nextPromptUs, m_leaveAtUs})
            if (t >= 0 && (deadline < 0 || t < deadline)) deadline = t;
    }
    return deadline;
}

// Each handler either consumes bytes or leaves them for a record still arriving; an unchanged size
// ends the loop so it never spins. Bytes still left once active() is false are logged and dropped.
void Bootloader::process(Bytes& prompts, std::int64_t nowUs)
{
    while (!m_buffer.empty() && active()) {
        const std::size_t before = m_buffer.size();
        switch (m_phase) {
        case Phase::WaitingHeader: takeHeader(prompts, nowUs); break;
        case Phase::Pages: takePage(prompts, nowUs); break;
        case Phase::Stalled:
            m_log.frame("BOOT", "ignored " + std::to_string(m_buffer.size()), m_buffer);
            m_buffer.clear();
            break;
        case Phase::Off: break;
        }
        if (m_buffer.size() == before) return;  // a record not yet complete
    }
    if (!active() && !m_buffer.empty()) {
        m_log.frame("BOOT", "ignored " + std::to_string(m_buffer.size()), m_buffer);
        m_buffer.clear();
    }
}

void Bootloader::takeHeader(Bytes& prompts, std::int64_t nowUs)
{
    // Bytes before the first header marker are cut as junk and answered with one waiting prompt;
    // the marker and what follows it wait for the next loop pass.
    if (m_buffer.front() != kHeaderMarker) {
        // Anything else (a probe frame, say) is answered with the bootloader's question.
        const auto start = std::find(m_buffer.begin(), m_buffer.end(), kHeaderMarker);
        const Bytes junk(m_buffer.begin(), start);
        m_buffer.erase(m_buffer.begin(), start);
        m_log.frame("BOOT", "junk " + std::to_string(junk.size()), junk);
        prompts.push_back(kWaiting);
        if (m_leaveAtUs < 0) m_nextPromptUs = nowUs + m_promptIntervalUs;
        return;
    }
    if (m_buffer.size() < kHeaderSize) return;
    const Bytes header(m_buffer.begin(), m_buffer.begin() + kHeaderSize);
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + kHeaderSize);
    // As read here: byte 1 must be zero, byte 2 is the first page, bytes 3-4 the end page and
    // bytes 5-6 the count, both big-endian, and the whole header must sum to zero.
    const unsigned first = header[2];
    const unsigned end = bigEndian16(header, 3);
    const unsigned count = bigEndian16(header, 5);
    std::string reason;
    // The checks run in order and the first failure names the reason; end must equal first +
    // count, so the pages run from end-1 down to first.
    if (!sumsToZero(header)) reason = "checksum";
    else if (header[1] != 0 || first != kFirstPage) reason = "first page";
    else if (count == 0 || count > kMaxPages) reason = "page count";
    else if (end != first + count) reason = "end page";
    if (!reason.empty()) {
        m_log.frame("BOOT", "bad-header " + reason, header);
        // A bad header does not end the bootloader: startOver prompts again and keeps waiting for
        // a header.
        startOver(prompts, nowUs);
        return;
    }
    m_log.frame("BOOT", "header pages=" + std::to_string(count) + " end=" + std::to_string(end), header);
    m_leaveAtUs = -1;
    m_pageCount = count;
    m_pagesTaken = 0;
    m_nextPage = end - 1;
    // The image is reset to kMaxPages pages of 0xFF whatever the count, so no bytes from an
    // earlier transfer remain.
    m_image.assign(kMaxPages * kPageSize, 0xFF);
    m_phase = Phase::Pages;
    // Run right after the header, this asks for the first page, or lets a fault counted at 0 pages
    // strike before any page arrives.
    promptAfterRecord(prompts, nowUs);
}

void Bootloader::takePage(Bytes& prompts, std::int64_t nowUs)
{
    // A record starting with the marker waits until kRecordSize bytes are in; anything else is
    // taken whole as one bad record.
    if (m_buffer.front() == kRecordMarker && m_buffer.size() < kRecordSize) return;
    const std::size_t length = m_buffer.front() == kRecordMarker ? kRecordSize : m_buffer.size();
    const Bytes record(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(length));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(length));
    std::string reason;
    // A page other than the expected one, whether repeated or out of order, sends the transfer
    // back to waiting for a fresh header.
    if (record.front() != kRecordMarker) reason = "marker";
    else if (!sumsToZero(record)) reason = "checksum";
    else if (bigEndian16(record, 1) != m_nextPage) reason = "page " + std::to_string(bigEndian16(record, 1)) +
                                                            " instead of " + std::to_string(m_nextPage);
    if (!reason.empty()) {
        m_log.frame("BOOT", "bad-page " + reason, record);
        startOver(prompts, nowUs);
        return;
    }
    // Page data follows the marker and the two page-number bytes and goes at its page's offset,
    // e.g. page kFirstPage+2 at 2 * kPageSize, so pages sent in descending order lie ascending in
    // the image.
    std::copy(record.begin() + 3, record.begin() + 3 + kPageSize,
              m_image.begin() + static_cast<std::ptrdiff_t>((m_nextPage - kFirstPage) * kPageSize));
    m_log.event("BOOT", "page " + std::to_string(m_nextPage));
    ++m_pagesTaken;
    --m_nextPage;
    promptAfterRecord(prompts, nowUs);
}

void Bootloader::promptAfterRecord(Bytes& prompts, std::int64_t nowUs)
{
    // The fault is reset before it acts, so it strikes once. extra-prompt strikes when all pages
    // are in, sending another next-page prompt and stalling. The others strike when exactly
    // fault.pages pages are in and more remain: early-end 2 in a 5-page transfer answers complete
    // after the second page and writes no image. A count at or above the page count never strikes
    // and stays pending for a later transfer.
    const bool allIn = m_pagesTaken == m_pageCount;
    if (m_fault) {
        const BootFault fault = *m_fault;
        const bool strikes = fault.kind == BootFault::Kind::ExtraPrompt
                                 ? allIn
                                 : !allIn && m_pagesTaken == static_cast<std::size_t>(fault.pages);
        if (strikes) {
            m_fault.reset();
            m_log.event("BOOT", "fault " + fault.describe());
            switch (fault.kind) {
            case BootFault::Kind::ExtraPrompt:
                prompts.push_back(kNextPage);
                m_phase = Phase::Stalled;
                return;
            case BootFault::Kind::EarlyEnd:
                prompts.push_back(kComplete);
                m_log.event("BOOT", "end early pages=" + std::to_string(m_pagesTaken) + "/" +
                                        std::to_string(m_pageCount));
                m_phase = Phase::Off;
                return;
            case BootFault::Kind::Silence:
                m_phase = Phase::Stalled;
                return;
            case BootFault::Kind::Restart:
                startOver(prompts, nowUs);
                return;
            }
        }
    }
    if (!allIn) {
        prompts.push_back(kNextPage);
        return;
    }
    // Normal end: the completion prompt, then the image is written if a path was given.
    prompts.push_back(kComplete);
    complete();
}

// Clears neither the buffer nor the image; the waiting prompt goes out now and again after one
// interval.
void Bootloader::startOver(Bytes& prompts, std::int64_t nowUs)
{
    prompts.push_back(kWaiting);
    m_phase = Phase::WaitingHeader;
    m_nextPromptUs = nowUs + m_promptIntervalUs;
}

void Bootloader::complete()
{
    m_log.event("BOOT", "complete pages=" + std::to_string(m_pageCount));
    m_phase = Phase::Off;
    if (!m_imagePath.empty()) writeImage();
}

void Bootloader::writeImage()
{
    // Only the first m_pageCount pages are written, into a ".new" file beside the target; a short
    // write or a failed close counts as failure.
    const std::size_t size = m_pageCount * kPageSize;
    const std::string tmp = m_imagePath + ".new";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, m_image.data(), size) == static_cast<ssize_t>(size);
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    // Renamed into place, so that a reader never sees half an image.
    ok = ok && ::rename(tmp.c_str(), m_imagePath.c_str()) == 0;
    // On failure the temporary file is removed and the old image is left as it was.
    if (!ok) {
        m_log.event("ERROR", "cannot write the firmware image to " + m_imagePath + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return;
    }
    m_log.event("BOOT", "image " + m_imagePath);
}

void registerBootloaderCommands(CommandTable& table, Bootloader& bootloader, const Clock& clock)
{
    // The lambda holds references, so bootloader and clock must outlive the table; the reply is a
    // single 'b'.
    table.add('B', [&bootloader, &clock](SignState&, ByteView) {
        // The program sends its header on 'b' without being asked; after a
        // software reset nothing comes and the firmware runs again.
        bootloader.enterForRestart(clock.nowUs());
        return CommandResult{{Bytes{'b'}}, {}};
    });
}

}  // namespace emu
