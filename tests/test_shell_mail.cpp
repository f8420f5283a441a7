/*
 * Tests the feedback mail, the hyperlink label, the desktop opener and the language pictures. The
 * mail tests fill a main form with a sign's identification through identify, trigger the feedback
 * menu, and decode the mailto URL the fake prompter received into its subject and body. The
 * hyperlink and feedback-window tests check the order of opening, the click signal and the visited
 * colour, and what the user is told when no program takes the mail. The opener test puts a script
 * named xdg-open first on PATH to control what the opener reports. The picture tests check which
 * embedded JPEG each language gets.
 */
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "shell/FeedbackMail.h"
#include "shell/HyperLink.h"
#include "shell/LogonForm.h"
#include "support/FakeServices.h"
#include "support/MainWindowFixture.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Comes from a build-time definition; every test compares against this value rather than a
// written-out address.
const QString Address = QStringLiteral(SIGNDESK_SUPPORT_MAIL);

// The identification of a sign as the main window holds it, with the
// language file's default labels.
void identify(TMainForm& form, int major, int minor, int number, int mask, const QString& factoryId)
{
    form.Sign().SignVersionMajor = major;
    form.Sign().SignVersionMinor = minor;
    form.Sign().SignVersionNumber = number;
    form.Sign().ParameterisedMask = mask;
    form.Sign().FactoryId = factoryId;
    // These labels carry a trailing colon, as the built-in defaults do;
    // WritesEachLabelAsTheIdentificationBoxDoes chops it off to get the Lang.ini form.
    form.Texts().FactID = QStringLiteral("Gyártási azonosító:");
    form.Texts().SWverzio = QStringLiteral("Sw verzió:");
    form.Texts().ConfigAdatgyujtL = QStringLiteral("Data collection:");
    form.Texts().RadarL = QStringLiteral("Radar:");
    form.Texts().RadarbemsebL = QStringLiteral("Radar input:");
    form.Texts().IdoszamL = QStringLiteral("DST Change:");
    form.Texts().ConfigDigitL = QStringLiteral("Digit configuration:");
    form.Texts().ConfigFWTypeL = QStringLiteral("Firmware type:");
    form.Sign().DataCollectorText = QStringLiteral("DivoRedu");
    form.Sign().RadarTypeText = QStringLiteral("Radar2");
    form.Sign().RadarInputText = QStringLiteral("Kmh");
    form.Sign().DstText = QStringLiteral("Central Europe");
    form.Sign().DigitConfigText = QStringLiteral("2.5 digits (aux. flash: disabled)");
    form.Sign().FwTypeText = QStringLiteral("Release");
}

TEST(FeedbackMail, DecodesBackIntoSubjectAndBody)
{
    // The closing paragraph of an English body, naming the support address.
    const QString english = QStringLiteral("\n\n\nIf no internet connection is available, please save this text and "
                                           "send it later to the ") + Address + QStringLiteral(" email address.");
    const QString hungarian = QStringLiteral("\n\n\nAmennyiben nem érhető el internetkapcsolat, mentse el az üzenetet "
                                             "és küldje el később az ") + Address + QStringLiteral(" címre.");
    // The lines a sign with minor version 132 gets: no digit or firmware-type line, and mask 2
    // marks only the Radar line with (P).
    const QString sixLines = QStringLiteral("Gyártási azonosító: X&cc=e@x.org#\n"
                                            "Sw verzió: 5.132\n"
                                            "Data collection: DivoRedu\n"
                                            "Radar: Radar2 (P)\n"
                                            "Radar input: Kmh\n"
                                            "DST Change: Central Europe\n");
    struct Case
    {
        const char* name;
        const char* language;
        bool identified;
        int minor, number, mask;
        QString subject, body;
    };
    // Lower-case hu falls back to the English texts. Minor 132 yields six identification lines and
    // minor 133 eight; mask 2 marks only Radar, while mask 63 marks every value line.
    const Case cases[] = {
        {"English, no sign", "En", false, 0, 0, 0, QStringLiteral("Tavenor bugreport"),
         QStringLiteral("Enter text here\n\nTavenor version: 5.137.1.1\n") + english},
        {"Hungarian, no sign", "Hu", false, 0, 0, 0, QStringLiteral("Tavenor hibajelentés"),
         QStringLiteral("A hibajelentés szövege\n\nTavenor verzió: 5.137.1.1\n") + hungarian},
        {"lower-case hu is English, older firmware: six lines", "hu", true, 132, 5132, 2,
         QStringLiteral("Tavenor bugreport"),
         QStringLiteral("Enter text here\n\nTavenor version: 5.137.1.1\n") + sixLines + english},
        {"Hungarian, 5.133: eight lines, every value parameterised", "Hu", true, 133, 5133, 63,
         QStringLiteral("Tavenor hibajelentés"),
         QStringLiteral("A hibajelentés szövege\n\nTavenor verzió: 5.137.1.1\n"
                        "Gyártási azonosító: X&cc=e@x.org#\n"
                        "Sw verzió: 5.133\n"
                        "Data collection: DivoRedu (P)\n"
                        "Radar: Radar2 (P)\n"
                        "Radar input: Kmh (P)\n"
                        "DST Change: Central Europe (P)\n"
                        "Digit configuration: 2.5 digits (aux. flash: disabled) (P)\n"
                        "Firmware type: Release (P)\n") + hungarian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each case, so no texts or sign fields carry over.
        TMainForm form;
        form.Texts().Language = QString::fromLatin1(c.language);
        // Reads the version that the body's version line shows; the case stops if the version
        // cannot be read.
        ASSERT_TRUE(form.ReadProductVersion());
        if (c.identified)
            identify(form, 5, c.minor, c.number, c.mask, QStringLiteral("X&cc=e@x.org#"));

        // Created after the form and before the click; it collects the URL the menu opens.
        FakePrompter prompter;
        form.MenuFeedbackClick();
        ASSERT_EQ(prompter.openedUrls.size(), 1);
        const QUrl url = prompter.openedUrls.front();
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), Address);
        EXPECT_FALSE(url.hasFragment());

        // Nothing in the texts adds a recipient or a parameter.
        const QUrlQuery query(url);
        // Fully decoded, so the subject and body compare with plain text.
        const auto items = query.queryItems(QUrl::FullyDecoded);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].first, QStringLiteral("subject"));
        EXPECT_EQ(items[1].first, QStringLiteral("body"));
        EXPECT_EQ(items[0].second, c.subject);
        EXPECT_EQ(items[1].second, c.body);
        // A single raw & means every & from the texts was percent-encoded.
        EXPECT_EQ(url.toEncoded().count('&'), 1);
        // Spaces are encoded as well, so the encoded URL contains none.
        EXPECT_FALSE(url.toEncoded().contains(' '));
    }
}

TEST(FeedbackMail, WritesEachLabelAsTheIdentificationBoxDoes)
{
    // Lang.ini carries its labels without a colon, the built-in defaults with one.
    const QString lines = QStringLiteral("Gyártási azonosító: SIGN-7\n"
                                         "Sw verzió: 5.133\n"
                                         "Data collection: DivoRedu\n"
                                         "Radar: Radar2 (P)\n"
                                         "Radar input: Kmh\n"
                                         "DST Change: Central Europe\n"
                                         "Digit configuration: 2.5 digits (aux. flash: disabled)\n"
                                         "Firmware type: Release\n");
    for (const bool withColons : {true, false}) {
        SCOPED_TRACE(withColons ? "labels with colons" : "labels without colons");
        TMainForm form;
        identify(form, 5, 133, 5133, 2, QStringLiteral("SIGN-7"));
        if (!withColons) {
            // Chopping the last character removes each label's colon, giving the form Lang.ini
            // uses.
            for (QString* label : {&form.Texts().FactID, &form.Texts().SWverzio, &form.Texts().ConfigAdatgyujtL, &form.Texts().RadarL,
                                   &form.Texts().RadarbemsebL, &form.Texts().IdoszamL, &form.Texts().ConfigDigitL, &form.Texts().ConfigFWTypeL})
                label->chop(1);
        }
        // The same lines are expected either way, so a colon is added only where a label lacks
        // one.
        EXPECT_EQ(form.Connector().IdentificationText(true), lines);
        // Without parameter marks, the text equals the same lines with every " (P)" removed.
        EXPECT_EQ(form.Connector().IdentificationText(false), QString(lines).remove(QStringLiteral(" (P)")));
        const FeedbackMail mail = ComposeFeedbackMail(form, Address);
        EXPECT_TRUE(mail.body.contains(lines)) << qPrintable(mail.body);
        // No doubled colon appears from a label that already ended with one.
        EXPECT_FALSE(mail.body.contains(QStringLiteral("::")));
    }
}

TEST(HyperLink, StartsAsAnUnvisitedLinkWithoutAddress)
{
    THyperLink link;
    EXPECT_TRUE(link.URL().isEmpty());
    // An unvisited link is blue and underlined, with a pointing-hand cursor.
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(link.font().underline());
    EXPECT_FALSE(link.font().bold());
    EXPECT_FALSE(link.font().italic());
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

TEST(HyperLink, OpensTheAddressThenFiresTheClickThenTurnsPurple)
{
    // An empty address opens nothing, but the click still fires and the colour still changes.
    for (const QString& address : {QStringLiteral("https://example.com/support"), QString()}) {
        SCOPED_TRACE(address.toStdString());
        FakePrompter prompter;
        THyperLink link;
        link.setText(QStringLiteral("example.com"));
        link.SetURL(address);
        link.resize(120, 20);

        int clicks = 0;
        qsizetype openedAtClick = -1;
        QColor colourAtClick;
        // Records the state at the moment clicked fires, to pin down the order: the address has
        // already been opened, but the colour has not yet changed.
        QObject::connect(&link, &THyperLink::clicked, [&] {
            ++clicks;
            openedAtClick = prompter.openedUrls.size();
            colourAtClick = link.palette().color(QPalette::WindowText);
        });
        QTest::mouseClick(&link, Qt::LeftButton);

        const qsizetype expectedOpened = address.isEmpty() ? 0 : 1;
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(openedAtClick, expectedOpened);
        ASSERT_EQ(prompter.openedUrls.size(), expectedOpened);
        if (!address.isEmpty()) {
            EXPECT_EQ(prompter.openedUrls.front(), QUrl(address));
        }
        EXPECT_EQ(colourAtClick, QColor(0, 0, 255));
        // Purple marks a visited link once the click is handled.
        EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(128, 0, 128));
    }
}

class FeedbackWindow : public MainWindowFixture
{
};

TEST_F(FeedbackWindow, WithoutAMailProgramTheUserIsGivenTheAddress)
{
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "a mail program took it" : "nothing took it");
        prompter.shown.clear();
        prompter.openedUrls.clear();
        // openUrlResult decides what the fake reports back about whether a mail program took the
        // URL.
        prompter.openUrlResult = opened;
        MainForm->MenuFeedbackClick();
        // Shows the prompts queued by the click, so texts() can read them.
        showPrompts();
        ASSERT_EQ(prompter.openedUrls.size(), 1);
        // Only a failed open tells the user, and the message gives the support address.
        EXPECT_EQ(prompter.texts(),
                  opened ? QStringList()
                         : QStringList{QStringLiteral("No mail program could be started. Please send your feedback to ")
                                       + Address});
    }
}

// The desktop's opener played by a script in its place: what it is given, and
// whether a program took the file or the mail, as its exit status says.
TEST(DesktopOpener, TellsOnceWhetherAProgramTookWhatItWasGiven)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString argumentsFile = bin.filePath(QStringLiteral("arguments"));
    const QByteArray path = qgetenv("PATH");
    // The temporary directory goes first on PATH, so its xdg-open is found before any other; the
    // guard restores PATH however the test ends.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // A file name with an accented letter and spaces, to check it reaches the opener unchanged as
    // one argument.
    const QString file = bin.filePath(QStringLiteral("Út 7_26_12_15.csv"));
    // A mailto URL built as the feedback mail builds one, with a newline in the body that the
    // encoding must carry.
    const QUrl mail = FeedbackMailUrl(Address, {QStringLiteral("Subject"), QStringLiteral("Body\nline")});
    const struct
    {
        const char* what;
        QUrl url;
        const char* end; // of the opener's script
        bool opened;
        // What the script should receive: the local path for a file, and the encoded URL for mail.
        QString argument;
    } cases[] = {
        {"a file a program took", QUrl::fromLocalFile(file), "exit 0", true, file},
        {"a file no program opens", QUrl::fromLocalFile(file), "exit 3", false, file},
        {"a mail no program sends", mail, "exit 4", false, QString::fromUtf8(mail.toEncoded())},
        {"an opener that is killed", mail, "kill -9 $$", false, QString::fromUtf8(mail.toEncoded())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(argumentsFile);
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script writes each argument on its own line to the arguments file, then ends with
        // the case's exit status or by killing itself.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argumentsFile) + "'\n" + c.end + "\n");
        opener.close();
        // Owner execute permission lets the shell run the script; later truncations of the same
        // file keep this permission.
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);

        QObject context;
        QList<bool> answers;
        // context bounds the callback's lifetime; answers collects every call, so a second answer
        // would show up.
        Services::prompter().openUrl(c.url, &context, [&](bool opened) { answers.append(opened); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 20000));
        // A short wait after the first answer catches a duplicate one.
        QTest::qWait(20);
        // Only exit status 0 counts as opened; a non-zero status and a killed opener both report
        // false.
        EXPECT_EQ(answers, QList<bool>{c.opened});
        QFile arguments(argumentsFile);
        ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(arguments.readAll()), c.argument + u'\n');
    }

    // Gone before the opener ends: nobody is told.
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This opener sleeps before exiting, so it outlives the context below.
    opener.write("#!/bin/sh\nsleep 0.2\nexit 3\n");
    opener.close();
    int answers = 0;
    {
        // Destroyed at the end of this block while the opener is still sleeping.
        QObject context;
        Services::prompter().openUrl(QUrl::fromLocalFile(file), &context, [&](bool) { ++answers; });
    }
    // One second is well past the 0.2 s the opener sleeps, so any late answer would have arrived
    // by now.
    QTest::qWait(1000);
    EXPECT_EQ(answers, 0);
}

TEST(LanguagePicture, HungarianOnlyForExactlyHu)
{
    struct Case
    {
        const char* language;
        int id;
    };
    // Only exactly Hu gets 1001; other case spellings, other languages and an empty language all
    // get 1000.
    const Case cases[] = {{"Hu", 1001}, {"hu", 1000}, {"HU", 1000}, {"En", 1000}, {"De", 1000}, {"", 1000}};
    QLabel reference;
    // Both pictures are loaded once as references; they must differ for the comparisons below to
    // mean anything.
    ASSERT_TRUE(TLogonForm::LoadLanguagePicture(QStringLiteral("En"), &reference));
    const QImage english = reference.pixmap().toImage();
    ASSERT_TRUE(TLogonForm::LoadLanguagePicture(QStringLiteral("Hu"), &reference));
    const QImage hungarian = reference.pixmap().toImage();
    ASSERT_NE(english, hungarian);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(TLogonForm::LanguagePictureId(QString::fromLatin1(c.language)), c.id);
        QLabel picture;
        // Resized first, to show that loading sets the label to the picture's own size of 639 by
        // 492.
        picture.resize(646, 498);
        ASSERT_TRUE(TLogonForm::LoadLanguagePicture(QString::fromLatin1(c.language), &picture));
        EXPECT_EQ(picture.size(), QSize(639, 492));
        EXPECT_EQ(picture.pixmap().toImage(), c.id == 1001 ? hungarian : english);
    }
}

TEST(LanguagePicture, BothAreProgressiveJpegsOf639By492)
{
    QLabel registration;
    TLogonForm::LoadLanguagePicture(QStringLiteral("En"), &registration);
    for (const int id : {1000, 1001}) {
        SCOPED_TRACE(id);
        QFile file(QStringLiteral(":/pictures/%1").arg(id));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // FF D8 is the start-of-image marker that opens every JPEG file.
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
        EXPECT_TRUE(bytes.contains("\xFF\xC2")); // start of a progressive frame
        // The decoded size must match the size the labels are set to.
        EXPECT_EQ(QImage::fromData(bytes, "JPG").size(), QSize(639, 492));
    }
}

} // namespace
