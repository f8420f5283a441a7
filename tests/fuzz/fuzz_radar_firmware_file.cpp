// The ".frm" reader on any bytes: it never reads or writes outside the image,
// counts only bytes it stored, and an accepted file has data where it says.
#include "service/RadarFirmwareFile.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RadarImage image;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const RadarFirmwareLoad load = readHexText(content, image, defaultRadarFirmwareKey());
    if (load.bytes < -1 || load.report.empty())
        std::abort();
    if (load.bytes == -1 && load.errorLine < 1)
        std::abort();
    int used = 0;
    for (int page = 0; page < RadarImagePages; ++page)
        used += isRadarPageUsed(image, page) ? 1 : 0;
    // Bytes other than 0xFF were stored by some record.
    if (load.bytes == 0 && used != 0)
        std::abort();
    return 0;
}
