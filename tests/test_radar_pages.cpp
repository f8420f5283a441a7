// The radar's page request, on bytes alone.
#include "link/RadarPages.h"

#include <gtest/gtest.h>

namespace {

TEST(RadarPageRequest, CountNeverZeroNorBeyondTheLastPage)
{
    const struct
    {
        int page;
        bool multi;
        int perRequest;
        QByteArray expected;
    } cases[] = {
        {12, false, 5, QByteArray("\x11\x0C\x00", 3)},
        {0x0123, true, 5, QByteArray("\x23\x23\x01\x05", 4)},
        {2045, true, 5, QByteArray("\x23\xFD\x07\x03", 4)},
        {2047, true, 5, QByteArray("\x23\xFF\x07\x01", 4)},
        {10, true, 0, QByteArray("\x23\x0A\x00\x01", 4)},
        {10, true, 300, QByteArray("\x23\x0A\x00\xFF", 4)},
    };
    // Worked: single page 12 gives 0x11 and 0C 00, low byte first. A multi request adds a count
    // held between 1 and 255 and within the pages left up to 2047, so 2045 with 5 asks for 3.
    for (const auto& c : cases)
        EXPECT_EQ(RadarPageRequest(c.page, c.multi, c.perRequest), c.expected) << c.page;
}

} // namespace
