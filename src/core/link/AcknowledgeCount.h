#pragma once

#include <optional>

// How long no answer must come before the line counts as quiet: a copy the line delivers
// late has come by then.
inline constexpr int QuietLineMs = 750;

// An acknowledge that names nothing (the radar's variable write and bootloader page write,
// the controller's memory write) may come twice, the copy after later answers. Counted from
// a quiet moment (nothing on its way), the first answer is the first request's own; each
// later answer holds for the request it was taken for only while no copy came among them,
// which shows once the line is quiet again: no more answers than requests. A surplus answer
// means one of them was a copy, taken for a request after its own: every request after the
// first is then unconfirmed, and the work goes back to the second. `Step` is what the work
// needs to send a request again (a page, an item, the refusals in a row before it).
template <typename Step>
class AcknowledgeCount
{
public:
    void Sent(const Step& step)
    {
        if (++requests_ == 2)
            second_ = step;
    }
    void Answered() { ++answers_; }
    int Requests() const { return requests_; }
    int Answers() const { return answers_; }

    // The line is quiet: the request to go back to when a copy was taken for one; the
    // counting starts afresh either way.
    std::optional<Step> Quiet()
    {
        // With one request, every answer after its first is a copy of that one.
        const bool copyTaken = answers_ > requests_ && requests_ > 1;
        const Step second = second_;
        *this = AcknowledgeCount{};
        if (!copyTaken)
            return std::nullopt;
        return second;
    }

private:
    int requests_ = 0;
    int answers_ = 0;
    Step second_{};
};
