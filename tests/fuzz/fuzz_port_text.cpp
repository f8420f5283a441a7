// Any port text, such as "COM2:115200,8,N,1" from the settings: parsed without
// reading outside it, the device never runs past a ',' or ';', and parsing the
// same text twice gives the same settings.
#include "link/SerialPort.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PortSettings settings = parsePortText(text);
    if (settings.device.contains(QLatin1Char(',')) || settings.device.contains(QLatin1Char(';')))
        std::abort();
    if (!(parsePortText(text) == settings))
        std::abort();
    return 0;
}
