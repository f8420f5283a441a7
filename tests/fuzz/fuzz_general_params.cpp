// The decoder of reply 'a' on any bytes: never reads beyond them, and what it
// decodes is written back byte for byte (the text up to its first NUL).
#include "config/GeneralParameterBlock.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GeneralParameterBlock block = GeneralParameterBlock::Decode(data, size);
    if (block.Identification.size() > GeneralParameterBlock::IdentificationLength ||
        block.Identification.find('\0') != std::string::npos)
        std::abort();
    const auto written = block.Encode();
    if (written[0] != 'R')
        std::abort();
    for (size_t i = 1; i < written.size(); ++i) {
        const uint8_t received = i < size ? data[i] : 0;
        const bool inText = i <= GeneralParameterBlock::IdentificationLength;
        // Text bytes after the first NUL go out as NUL; every value byte as received.
        const uint8_t expected = inText && i > block.Identification.size() ? 0 : received;
        if (written[i] != expected)
            std::abort();
    }
    if (GeneralParameterBlock::Decode(written.data(), written.size()).Encode() != written)
        std::abort();
    return 0;
}
