#include "shell/FeedbackMail.h"

#include "app/MainForm.h"

namespace {

// Bits of ParameterisedMask: the value comes from the sign's memory, not its firmware.
enum ParameterisedBit : int32_t { ParamDc = 1, ParamRt = 2, ParamTz = 4, ParamRu = 8, ParamDg = 16, ParamFt = 32 };

// The identification labels end in ':' for the window they are shown in; the mail adds its own.
QString labelText(const QString& label)
{
    return label.endsWith(QLatin1Char(':')) ? label.chopped(1) : label;
}

QString line(const QString& label, const QString& value)
{
    return labelText(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
}

QString marked(const QString& value, int32_t mask, ParameterisedBit bit)
{
    return (mask & bit) ? value + QStringLiteral(" (P)") : value;
}

} // namespace

FeedbackMail ComposeFeedbackMail(const TMainForm& form, const QString& supportAddress)
{
    const bool hungarian = form.Language == QLatin1String("Hu");
    FeedbackMail mail;
    mail.subject = hungarian ? QStringLiteral("Tavenor hibajelentés") : QStringLiteral("Tavenor bugreport");
    mail.body = hungarian ? QStringLiteral("A hibajelentés szövege\n\nTavenor verzió: ")
                          : QStringLiteral("Enter text here\n\nTavenor version: ");
    mail.body += form.ProductVersion + QLatin1Char('\n');

    if (form.SignVersionMajor != 0) {
        const int32_t mask = form.ParameterisedMask;
        mail.body += line(form.FactID, form.FactoryId);
        mail.body += line(form.SWverzio,
                          QStringLiteral("%1.%2").arg(form.SignVersionMajor).arg(form.SignVersionMinor));
        mail.body += line(form.ConfigAdatgyujtL, marked(form.DataCollectorText, mask, ParamDc));
        mail.body += line(form.RadarL, marked(form.RadarTypeText, mask, ParamRt));
        mail.body += line(form.RadarbemsebL, marked(form.RadarInputText, mask, ParamRu));
        mail.body += line(form.IdoszamL, marked(form.DstText, mask, ParamTz));
        if (form.SignVersionNumber > 5132) {
            mail.body += line(form.ConfigDigitL, marked(form.DigitConfigText, mask, ParamDg));
            mail.body += line(form.ConfigFWTypeL, marked(form.FwTypeText, mask, ParamFt));
        }
    }

    mail.body += hungarian
        ? QStringLiteral("\n\n\nAmennyiben nem érhető el internetkapcsolat, mentse el az üzenetet és küldje el később az ")
              + supportAddress + QStringLiteral(" címre.")
        : QStringLiteral("\n\n\nIf no internet connection is available, please save this text and send it later to the ")
              + supportAddress + QStringLiteral(" email address.");
    return mail;
}

QUrl FeedbackMailUrl(const QString& supportAddress, const FeedbackMail& mail)
{
    const QByteArray encoded = QByteArrayLiteral("mailto:") + supportAddress.toUtf8()
        + QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(mail.subject)
        + QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(mail.body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
