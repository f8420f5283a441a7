// The payloads of the sign memory's read and write requests, on bytes alone.
#include "link/SignMemory.h"
#include "support/ControllerBytes.h"

namespace {

TEST(SignMemory, RequestPayloads)
{
    EXPECT_EQ(MemoryReadRequest(0x3FF), bytesOf({'[', 0xFF, 0x03}));
    EXPECT_EQ(MemoryReadRequest(0x200), bytesOf({'[', 0x00, 0x02}));

    struct Case
    {
        uint32_t address;
        uint32_t length;
        QByteArray expected;
    };
    const QByteArray data("ABCDEFGHIJKL");
    const Case cases[] = {
        {0x068, 8, bytesOf({'(', 0x68, 0x00, 8}) + "ABCDEFGH"},
        {0x300, 12, bytesOf({'(', 0x00, 0x03, 8}) + "ABCDEFGH"},  // cut to 8
        {0x3FC, 3, bytesOf({'(', 0xFC, 0x03, 3}) + "ABC"},        // runs past the end: sent as it is
        {0x204, 0, bytesOf({'(', 0x04, 0x02, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const auto* source = reinterpret_cast<const uint8_t*>(data.constData());
        EXPECT_EQ(MemoryWriteRequest(c.address, source, c.length), c.expected);
    }
}

TEST(SignMemory, BlockAddressIsLowByteFirst)
{
    const QByteArray block = memoryBlockOf(0x3F0, {}).mid(1);
    EXPECT_EQ(MemoryBlockAddress(reinterpret_cast<const uint8_t*>(block.constData())), 0x3F0u);
}

} // namespace
