// The storing and modem replies, the geometry texts and the modem version on
// any bytes: nothing reads outside the input, and what is decoded stays in
// the bounds the windows rely on.
#include "app/CodePage.h"
#include "config/ModemSettings.h"
#include "config/StoringParameterBlock.h"
#include "link/ReplyPayload.h"

#include <cstdlib>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ReplyPayload reply(bytes);

    const StoringParameterBlock block = DecodeStoringReply(reply);
    const int item = StoringPeriodItem(block.Period);
    if (item < 0 || item >= StoringPeriodCount)
        std::abort();
    if (EncodeStoringBlock(block).size() != StoringBlockSize)
        std::abort();

    const ModemReply modem = DecodeModemReply(reply);
    if (modem.Settings.Pin.size() > ModemPinWidth || modem.Settings.ApnName.size() > ModemApnNameWidth ||
        modem.Settings.ServerAddress.size() > ModemServerWidth || modem.Settings.ApnUser.size() > ModemApnUserWidth ||
        modem.Settings.ApnPassword.size() > ModemApnPasswordWidth || modem.Version.size() > ModemVersionWidth)
        std::abort();
    if (EncodeModemSettings(modem.Settings).size() != ModemSettingsSize)
        std::abort();
    const ServerAddressParts parts = SplitServerAddress(modem.Settings.ServerAddress);
    if (parts.Ip.size() + parts.Port.size() > modem.Settings.ServerAddress.size())
        std::abort();
    // What the edits show of any reply, written back untouched, is the reply's own texts, each
    // up to its first zero and zero filled to its field's width.
    const ModemWrite untouched = ModemFieldsToWrite(modem.Read, ShownModemEdits(modem.Read));
    QByteArray asRead = QByteArray(1, '@') + reply.mid(2, ModemSettingsSize - 1);
    for (const auto& [at, width] : {std::pair{1, ModemPinWidth}, std::pair{5, ModemApnNameWidth},
                                    std::pair{35, ModemServerWidth}, std::pair{85, ModemApnUserWidth},
                                    std::pair{95, ModemApnPasswordWidth}}) {
        const qsizetype zero = asRead.indexOf('\0', at);
        for (qsizetype i = zero; zero >= 0 && i < at + width; ++i)
            asRead[i] = '\0';
    }
    if (untouched.HoldsCode || untouched.PortRefused || EncodeModemFields(untouched.Fields) != asRead)
        std::abort();
    if (const auto version = ParseModemVersionText(modem.Version); version && version->Number < 0)
        std::abort();
    if (const auto port = ModemPortNumber(parts.Port); port && (*port < 1 || *port > ModemPortMax))
        std::abort();

    const QString text = CodePage::toUnicode(bytes);
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        const GeometryValue v = ParseGeometryText(text, separator);
        if (v.status == GeometryValue::Status::Ok && v.value > GeometryMax)
            std::abort();
    }
    return 0;
}
