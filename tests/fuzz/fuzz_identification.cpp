// The identification decoder on any bytes: the input as reply 'n' and, from
// byte 24 on, as the configuration block's letters. Never reads beyond them;
// every field keeps one code character, the mask only the six flags, and the
// text has a line per field, with no control character of the sign in it.
#include "link/Identification.h"
#include "link/IdentificationDecoder.h"

#include <cstdlib>

namespace {

bool oneCharacterAtMost(const SignIdentity& s)
{
    for (const QString* code : {&s.RadarTypeCode, &s.DstCode, &s.RadarInputCode, &s.DigitCode, &s.FwTypeCode,
                                &s.DataCollectorCode})
        if (code->size() > 1)
            return false;
    return true;
}

bool controlCharacterIn(QStringView text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

void check(const SignIdentity& s, const IdentificationTexts& texts)
{
    if (!oneCharacterAtMost(s) || (s.ParameterisedMask & ~0x3F) != 0 || s.FactoryId.size() > 16)
        std::abort();
    const QString text = IdentificationDecoder::text(s, texts, true);
    if (text.count(QLatin1Char('\n')) != (s.hasDigitAndFirmwareType() ? 8 : 6))
        std::abort();
    if (controlCharacterIn(QString(text).remove(QLatin1Char('\n'))))
        std::abort();
    for (const QString& line : s.Errors)
        if (!line.endsWith(QStringLiteral("\r\n")) || controlCharacterIn(line.chopped(2)))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IdentificationTexts texts;
    texts.Radar = {QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"),
                   QStringLiteral("r3"), QStringLiteral("r4"), QStringLiteral("r5")};
    texts.ConfigAdatgyujtS = QStringLiteral("S");
    texts.ConfigAdatgyujtH = QStringLiteral("H");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SignIdentity sign = IdentificationDecoder::systemInfo(bytes, texts);
    check(sign, texts);
    const QByteArray letters = bytes.mid(SystemInfoOffset::FirmwareType + 1);
    const SignIdentity configured = IdentificationDecoder::configBlock(sign, letters, texts);
    check(configured, texts);
    const bool oneFlag = ((sign.ParameterisedMask & P_RT) != 0) != ((sign.ParameterisedMask & P_DC) != 0);
    if (configured.Errors.size() != (oneFlag ? 1 : 0))
        std::abort();
    return 0;
}
