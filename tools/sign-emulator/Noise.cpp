#include "Noise.h"

#include "Frame.h"

#include <algorithm>
#include <array>

namespace emu {

namespace {

// Codes of real replies the program knows; sent unasked they must change nothing.
constexpr std::array<std::uint8_t, 8> kUnsolicited{'y', 'a', 'n', 'u', 'g', ']', ')', 't'};

std::uint8_t byte(std::mt19937& random)
{
    return static_cast<std::uint8_t>(random() & 0xFF);
}

}  // namespace

Bytes makeNoise(std::mt19937& random, std::size_t bytes, std::uint8_t replyCode, bool frames)
{
    Bytes out;
    while (out.size() < bytes) {
        switch (random() % (frames ? 5 : 3)) {
        case 0:  // random bytes
            for (std::size_t i = 1 + random() % 12; i > 0; --i) out.push_back(byte(random));
            break;
        case 1:  // a run of start bytes
            out.insert(out.end(), 1 + random() % 8, kFrameStart);
            break;
        case 2: {  // a length byte that cannot be right: too small, or far beyond what follows
            out.push_back(kFrameStart);
            out.push_back(random() % 2 ? static_cast<std::uint8_t>(random() % 4)
                                       : static_cast<std::uint8_t>(0xC0 + random() % 0x40));
            out.push_back(byte(random));
            break;
        }
        case 3: {  // a frame whose CRC is wrong
            Bytes frame = encodeSignFrame(Bytes{'n', byte(random)});
            frame[frame.size() - 3] ^= 0x5A;
            out.insert(out.end(), frame.begin(), frame.end());
            break;
        }
        default: {  // a valid reply to nothing
            std::uint8_t code = kUnsolicited[random() % kUnsolicited.size()];
            if (code == replyCode) code = code == 'y' ? 'u' : 'y';
            Bytes payload{code};
            for (std::size_t i = random() % 6; i > 0; --i) payload.push_back(byte(random));
            const Bytes frame = encodeSignFrame(payload);
            out.insert(out.end(), frame.begin(), frame.end());
            break;
        }
        }
    }
    return out;
}

}  // namespace emu
