#pragma once

#include "Bytes.h"

#include <cstdint>
#include <random>

namespace emu {

// Line noise as a sign at the roadside may put out: random bytes, runs of
// 0xAA, frames whose length byte is wrong, frames with a wrong CRC, and valid
// reply frames that answer nothing. None of the unsolicited frames carries
// `replyCode`, nor 'v' or 'x', which a download awaits in place of a reply.
// Without `frames` only the bytes that are no frame at all.
Bytes makeNoise(std::mt19937& random, std::size_t bytes, std::uint8_t replyCode, bool frames = true);

}  // namespace emu
