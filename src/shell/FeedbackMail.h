#pragma once

#include <QString>
#include <QUrl>

class TMainForm;

// The feedback mail: the program version and, once a sign has answered, its
// identification, in English or (for the language "Hu") in Hungarian.
struct FeedbackMail
{
    QString subject;
    QString body; // lines end in "\n"
};

FeedbackMail ComposeFeedbackMail(const TMainForm& form, const QString& supportAddress);

// "mailto:" the address with the subject and body percent-encoded as UTF-8, so
// that no text in them can add recipients or parameters or cut the body short.
QUrl FeedbackMailUrl(const QString& supportAddress, const FeedbackMail& mail);
