#pragma once

#include <QString>

#include <cstdint>

// The output flash timing cells (sign memory 0x220 On, 0x221 Off, 0x222 Delay):
// whole steps of the base step B ms, stored as steps + 0xB0 in one byte.
namespace FlashTiming {

constexpr int DefaultStepMs = 50;
constexpr uint8_t Zero = 0xB0;
constexpr int Length = 3;

// Steps of a time in ms, + 0xB0, modulo 256 (times beyond 79 steps wrap).
uint8_t Encode(int ms, int stepMs);
// The time in ms a cell holds; below 0xB0 it is negative.
int Decode(uint8_t code, int stepMs);

// A decimal integer that is a whole multiple of the step (0 and negative
// multiples included). value gets the number when it is one.
bool IsValid(const QString& text, int stepMs, int* value = nullptr);

// The largest delay, in steps, that On and Off leave: (On + Off - B) / B.
int DelayStepsMax(int onMs, int offMs, int stepMs);

} // namespace FlashTiming
