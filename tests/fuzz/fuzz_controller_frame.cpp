// The controller frame check on any bytes: never reads outside the view, and
// a frame it accepts rebuilds to the same bytes.
#include "link/ControllerFrame.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView frame(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray payload;
    if (parseControllerFrame(frame, payload)) {
        const auto rebuilt = buildControllerFrame(payload);
        if (!rebuilt || QByteArrayView(*rebuilt) != frame.first(rebuilt->size()))
            std::abort();
    }
    return 0;
}
