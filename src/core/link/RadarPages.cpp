#include "link/RadarPages.h"

#include <algorithm>

QByteArray RadarPageRequest(int page, bool multiPage, int pagesPerRequest)
{
    QByteArray request;
    request.append(static_cast<char>(multiPage ? RadarReadPages : RadarReadPage));
    request.append(static_cast<char>(page & 0xFF));
    request.append(static_cast<char>((page >> 8) & 0xFF));
    if (multiPage) {
        // Never 0 and never beyond the last page: the count is one byte.
        const int left = RadarPageCount - page;
        request.append(static_cast<char>(std::clamp(std::min(pagesPerRequest, left), 1, 255)));
    }
    return request;
}
