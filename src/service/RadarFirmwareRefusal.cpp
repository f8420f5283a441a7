/*
 * Builds the message shown when a radar firmware file is refused. It starts with a header that
 * names the file using the platform's path separators, adds a newline, and ends with the
 * translated reason for the load's fault.
 */
#include "service/RadarFirmwareRefusal.h"

#include "app/MainFormTexts.h"
#include "service/RadarFirmwareFile.h"

#include <QDir>

namespace {

QString reason(const MainFormTexts& texts, const RadarFirmwareLoad& load)
{
    // Reasons that point to a place in the file are given the line where reading stopped.
    const QString line = QString::number(load.errorLine);
    switch (load.fault) {
    case RadarFirmwareFault::CannotOpen: return texts.RadarFwCannotRead;
    case RadarFirmwareFault::NotRegular: return texts.RadarFwNotRegular;
    // The size limit is given as the largest file the reader accepts.
    case RadarFirmwareFault::TooLarge: return texts.RadarFwTooLarge.arg(RadarFirmwareMaxFileBytes);
    case RadarFirmwareFault::LineTooLong: return texts.RadarFwLineTooLong.arg(line);
    // Also what a file scrambled with another key gives.
    case RadarFirmwareFault::NotSRecord:
    case RadarFirmwareFault::UnknownRecordType: return texts.RadarFwNotRecord.arg(line);
    case RadarFirmwareFault::BadCount:
    case RadarFirmwareFault::BadLength:
    case RadarFirmwareFault::BadDataField: return texts.RadarFwBadRecord.arg(line);
    case RadarFirmwareFault::ChecksumFailed: return texts.RadarFwChecksum.arg(line);
    case RadarFirmwareFault::BeyondImage: return texts.RadarFwBeyondImage.arg(line);
    // No data and no fault both fall through to the no-data text, and so does any fault value the
    // switch does not name.
    case RadarFirmwareFault::NoData:
    case RadarFirmwareFault::None: break;
    }
    return texts.RadarFwNoData;
}

} // namespace

QString RadarFirmwareRefusalText(const MainFormTexts& texts, const RadarFirmwareLoad& load, const QString& path)
{
    return texts.RadarFirmwareInvalid.arg(QDir::toNativeSeparators(path)) + u'\n' + reason(texts, load);
}
