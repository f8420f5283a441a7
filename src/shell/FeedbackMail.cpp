/*
 * Builds the feedback mail's subject and body and packs them into a mailto URL. The body holds the
 * product version, plus the connector's identification text when a sign version is known. Only a
 * language of exactly "Hu" gives the Hungarian texts; any other value gives English.
 */
#include "shell/FeedbackMail.h"

#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "link/SignConnector.h"
#include "link/SignState.h"

FeedbackMail ComposeFeedbackMail(const TMainForm& form, const QString& supportAddress)
{
    const bool hungarian = form.Texts().Language == QLatin1String("Hu");
    FeedbackMail mail;
    mail.subject = hungarian ? QStringLiteral("Tavenor hibajelentés") : QStringLiteral("Tavenor bugreport");
    mail.body = hungarian ? QStringLiteral("A hibajelentés szövege\n\nTavenor verzió: ")
                          : QStringLiteral("Enter text here\n\nTavenor version: ");
    // The version line ends in a newline, so the identification text, when added, starts on its
    // own line.
    mail.body += form.Texts().ProductVersion + QLatin1Char('\n');

    // The same lines as the identification box, with the parameterised marks.
    if (form.Sign().SignVersionMajor != 0)
        mail.body += form.Connector().IdentificationText(true);

    mail.body += hungarian
        ? QStringLiteral("\n\n\nAmennyiben nem érhető el internetkapcsolat, mentse el az üzenetet és küldje el később az ")
              + supportAddress + QStringLiteral(" címre.")
        : QStringLiteral("\n\n\nIf no internet connection is available, please save this text and send it later to the ")
              + supportAddress + QStringLiteral(" email address.");
    return mail;
}

QUrl FeedbackMailUrl(const QString& supportAddress, const FeedbackMail& mail)
{
    // Only subject and body are percent-encoded; the address goes in as raw UTF-8. StrictMode
    // makes fromEncoded mark malformed input invalid instead of repairing it.
    const QByteArray encoded = QByteArrayLiteral("mailto:") + supportAddress.toUtf8()
        + QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(mail.subject)
        + QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(mail.body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
