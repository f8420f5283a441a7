// Any bytes read as an INI file: every section and key that the reader lists
// reads back, values stay within their length, and nothing reads outside the file.
#include "app/WinIniFile.h"
#include "FuzzFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const WinIniFile ini(fuzzFile("fuzz.ini", data, size));
    // The names the language file and the settings use, and some that the input may hold.
    for (const char* section : {"Lang", "En", "Hu", "Serial", "Form", "Status", ""}) {
        const QString name = QString::fromLatin1(section);
        const QStringList keys = ini.readSectionKeys(name);
        if (!keys.isEmpty() && !ini.sectionExists(name))
            std::abort();
        for (const QString& key : keys) {
            if (!ini.valueExists(name, key))
                std::abort();
            if (ini.readString(name, key, QStringLiteral("\x01")).size() > WinIniFile::MaxValueLength)
                std::abort();
            ini.readInteger(name, key, 0);
            ini.readBool(name, key, false);
        }
    }
    return 0;
}
