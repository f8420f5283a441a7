#pragma once

#include <optional>

// The radar bootloader's acknowledge names no page, and a line may deliver one twice. Counted
// from a quiet moment (nothing on its way), the first answer is the first write's own; each
// later answer holds for the write it was taken for only while no copy came among them, which
// shows once the line is quiet again: no more answers than writes. A surplus answer means one
// of them was a copy, taken for the write after its own: every write after the first is then
// unconfirmed, and the upload goes back to the second.
class RadarBootOrder
{
public:
    // Where the writes go on from: the page (-1 the blanking write) and the refused writes in a row before it.
    struct Resume
    {
        int Page = 0;
        int Refusals = 0;
    };

    void Wrote(int page, int refusals);
    void Answered() { ++answers_; }
    int Writes() const { return writes_; }
    int Answers() const { return answers_; }
    // The line is quiet: the write to go back to when a copy came among the answers; the
    // counting starts afresh either way.
    std::optional<Resume> Quiet();

private:
    int writes_ = 0;
    int answers_ = 0;
    Resume second_;
};
