#include "data/HeldAnswer.h"

#include <utility>

int HeldAnswer::QuietMs(qsizetype answerBytes)
{
    const qsizetype lineMs = (answerBytes * 1000 + LineBytesPerSecond - 1) / LineBytesPerSecond;
    return static_cast<int>(QuietLineTimes * lineMs) + QuietMarginMs;
}

HeldAnswer::Outcome HeldAnswer::Answer(QByteArrayView answer)
{
    Outcome outcome;
    // The sign answers a request once: a second answer makes the held one a copy.
    outcome.HeldWasCopy = std::exchange(held_, std::nullopt).has_value();
    QByteArray bytes = answer.toByteArray();
    if (taken_.contains(bytes)) {
        held_ = std::move(bytes);
        return outcome;
    }
    taken_.insert(std::move(bytes));
    outcome.Take = true;
    return outcome;
}

bool HeldAnswer::OtherAnswer()
{
    return std::exchange(held_, std::nullopt).has_value();
}

std::optional<QByteArray> HeldAnswer::TakeHeld()
{
    // Already among the taken: taken again as the request's own answer.
    return std::exchange(held_, std::nullopt);
}

void HeldAnswer::Clear()
{
    taken_.clear();
    held_.reset();
}
