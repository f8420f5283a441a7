#pragma once

#include "Bytes.h"
#include "Commands.h"
#include "FrameLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

// One misbehaviour of the bootloader, used once, so that the program's error
// branches can be driven.
struct BootFault {
    enum class Kind {
        ExtraPrompt,  // '#' instead of '=' after the last page
        EarlyEnd,     // '=' after `pages` pages
        Silence,      // no prompt after `pages` pages, nothing more taken
        Restart,      // '?' after `pages` pages: it starts over, waiting for the header
    };
    Kind kind = Kind::ExtraPrompt;
    int pages = 0;  // pages taken before it strikes (0: right after the header)

    std::string describe() const;
};

// "extra-prompt", "early-end N", "silence N", "restart N".
std::optional<BootFault> parseBootFault(std::string_view faultText, std::string& error);

// The controller's bootloader. It takes raw records, not frames: the header
// ('*', 0, first page 12, end page and page count big endian, checksum) and
// then one page record (':', page number big endian, 64 bytes, checksum) for
// each page from the last to the first. Each record must sum to 0. After each
// complete good record it prompts with one byte: '#' for the next page, '='
// once all pages are in. While it waits for a header it says '?': at once to
// anything else it reads, and every prompt interval. A bad record also gets
// '?', and it waits for a header again. The pages are put together into the
// image, which is written to the image file when the upload is complete.
class Bootloader {
public:
    static constexpr std::uint8_t kFirstPage = 12;
    static constexpr std::size_t kPageSize = 64;
    static constexpr std::size_t kMaxPages = 1024;
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kRecordSize = 68;
    static constexpr std::int64_t kStaleUs = 300'000;

    Bootloader(FrameLog& log, std::string imagePath, std::int64_t promptIntervalUs, std::int64_t restartUs);

    void setFault(const BootFault& fault) { m_fault = fault; }
    bool active() const { return m_phase != Phase::Off; }

    // The controller restarts into its bootloader at start without firmware: it
    // says '?' as soon as someone listens, and every prompt interval.
    void enter(std::int64_t nowUs, bool askAtOnce, std::string_view reason);
    // After 'B': it waits quietly for the header that the program sends on 'b'.
    // Without one in the restart time the firmware runs again, saying nothing
    // (a software reset).
    void enterForRestart(std::int64_t nowUs);
    // Bytes from the program; returns the prompts to send, one byte each.
    Bytes feed(ByteView bytes, std::int64_t nowUs);
    // The '?' that falls due while it waits for a header; gives up a partial record.
    Bytes poll(std::int64_t nowUs);
    // When poll() must next run, -1 when never.
    std::int64_t deadlineUs() const;
    // The controller is started again with its old firmware whole (a power cycle):
    // the bootloader, if it ran, is left without a word.
    void leave();
    // The program closed the port: a partial record is forgotten.
    void lineClosed() { m_buffer.clear(); }

private:
    enum class Phase { Off, WaitingHeader, Pages, Stalled };

    void process(Bytes& prompts, std::int64_t nowUs);
    void takeHeader(Bytes& prompts, std::int64_t nowUs);
    void takePage(Bytes& prompts, std::int64_t nowUs);
    // What follows a good record: the next prompt, or a misbehaviour.
    void promptAfterRecord(Bytes& prompts, std::int64_t nowUs);
    void startOver(Bytes& prompts, std::int64_t nowUs);
    void complete();
    void writeImage();

    FrameLog& m_log;
    std::string m_imagePath;
    std::int64_t m_promptIntervalUs;
    std::int64_t m_restartUs;
    std::int64_t m_leaveAtUs = -1;  // when a restart without a header ends, -1: none
    std::optional<BootFault> m_fault;

    Phase m_phase = Phase::Off;
    Bytes m_buffer;
    std::int64_t m_lastByteUs = 0;
    std::int64_t m_nextPromptUs = 0;  // -1: no prompt of its own
    std::size_t m_pageCount = 0;
    std::size_t m_pagesTaken = 0;
    unsigned m_nextPage = 0;
    Bytes m_image;
};

// 'B': the controller answers 'b' and restarts into its bootloader.
void registerBootloaderCommands(CommandTable& table, Bootloader& bootloader, const Clock& clock);

}  // namespace emu
