// Texts from the sign as they are shown and logged: every control character
// shows as its code, so none can end a log entry, break a field's line or hide
// in a box.
#include "config/ModemForm.h"
#include "config/ModemSettings.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "link/SignText.h"
#include "support/EmulatorWindows.h"
#include "support/MainWindowFixture.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using SignText::LineBreaks;

TEST(SignText, ControlCharactersShowAsTheirCode)
{
    struct Case
    {
        const char* what;
        QString text;
        QString code, keep, blank;  // by line breaks
    };
    const QString lf = QStringLiteral("a\nb");
    const Case cases[] = {
        {"plain text and letters of the code page", QStringLiteral("RZV 2.05 árvíztűrő €"),
         QStringLiteral("RZV 2.05 árvíztűrő €"), QStringLiteral("RZV 2.05 árvíztűrő €"),
         QStringLiteral("RZV 2.05 árvíztűrő €")},
        {"line feed", lf, QStringLiteral("a[0x0A]b"), lf, QStringLiteral("a b")},
        {"CR LF is one line break", QStringLiteral("a\r\nb"), QStringLiteral("a[0x0D][0x0A]b"), lf,
         QStringLiteral("a b")},
        {"a carriage return alone", QStringLiteral("a\rb"), QStringLiteral("a[0x0D]b"), QStringLiteral("a[0x0D]b"),
         QStringLiteral("a[0x0D]b")},
        {"CR at the end", QStringLiteral("a\r"), QStringLiteral("a[0x0D]"), QStringLiteral("a[0x0D]"),
         QStringLiteral("a[0x0D]")},
        {"NUL, bell, tab, escape, unit separator", QString::fromLatin1("\0\a\t\x1B\x1F", 5),
         QStringLiteral("[0x00][0x07][0x09][0x1B][0x1F]"), QStringLiteral("[0x00][0x07][0x09][0x1B][0x1F]"),
         QStringLiteral("[0x00][0x07][0x09][0x1B][0x1F]")},
        {"delete", QStringLiteral("x\x7Fy"), QStringLiteral("x[0x7F]y"), QStringLiteral("x[0x7F]y"),
         QStringLiteral("x[0x7F]y")},
        // The five bytes the code page leaves undefined decode to C1 controls.
        {"C1 controls", QStringLiteral("\u0081\u0090\u009F"), QStringLiteral("[0x81][0x90][0x9F]"),
         QStringLiteral("[0x81][0x90][0x9F]"), QStringLiteral("[0x81][0x90][0x9F]")},
        {"blank and no-break space stay", QStringLiteral(" \u00A0 "), QStringLiteral(" \u00A0 "),
         QStringLiteral(" \u00A0 "), QStringLiteral(" \u00A0 ")},
        {"empty", QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SignText::visible(c.text), c.code);
        EXPECT_EQ(SignText::visible(c.text, LineBreaks::Code), c.code);
        EXPECT_EQ(SignText::visible(c.text, LineBreaks::Keep), c.keep);
        EXPECT_EQ(SignText::visible(c.text, LineBreaks::Blank), c.blank);
    }
    // Every C0 control, one by one.
    for (char16_t code = 0; code < 0x20; ++code) {
        SCOPED_TRACE(int(code));
        const QString shown = SignText::visible(QString(QChar(code)));
        EXPECT_EQ(shown, QStringLiteral("[0x%1]").arg(QString::number(code, 16).toUpper().rightJustified(2, u'0')));
    }
}

// Every CR in the log belongs to an entry's CR LF, and no other control character is in it.
void expectOnlyEntryLineEnds(const QString& log)
{
    EXPECT_EQ(log.count(QLatin1Char('\r')), log.count(QStringLiteral("\r\n")));
    for (const QChar c : log)
        EXPECT_TRUE(c == u'\r' || c == u'\n' || c.category() != QChar::Other_Control) << int(c.unicode());
}

class SignTextEndToEnd : public EmulatorWindows
{
};

TEST_F(SignTextEndToEnd, IdentifierAndRadarInformationWithControlCharacters)
{
    // Radar type 2: its information is read at the end of the connection.
    EmulatorProcess sign(QStringLiteral("ident.factory-id = \"A\\x0DB\\x0AC\\x07\"\nident.radar-type = 2\n"
                                        "radar.info = \"RZV\\x0D 2.05\\x1B\\x0D\\x0ACAP=1\"\n"));
    ASSERT_TRUE(sign.isReady());
    startProgram({sign.linkPath()}, "[Serial]\nAutoSearchTimeout=200\n");
    ASSERT_TRUE(waitForConnection(sign));
    EXPECT_EQ(MainForm->Sign().FactoryId, QStringLiteral("A\rB\nC\a"));
    const QString text = MainForm->Connector().IdentificationText(false);
    EXPECT_TRUE(text.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(": A[0x0D]B[0x0A]C[0x07]")))
        << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\n')), 8);
    EXPECT_TRUE(log().contains(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral("\r\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("  RZV[0x0D] 2.05[0x1B] CAP=1\r\n"))) << log().toStdString();
    expectOnlyEntryLineEnds(log());

    // Read from the menus: the same texts in boxes, the radar's with its line break.
    MainForm->MenuIdentReadClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.texts().size() == 1; }, 8000));
    EXPECT_EQ(prompter.texts().value(0), text);
    MainForm->MenuRazovudReadClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.texts().size() == 2; }, 8000));
    EXPECT_EQ(prompter.texts().value(1), QStringLiteral("RZV[0x0D] 2.05[0x1B]\nCAP=1"));
}

class ModemFieldsTest : public MainWindowFixture
{
};

TEST_F(ModemFieldsTest, ControlCharactersOfTheFieldsShowAsTheirCode)
{
    ModemReply reply;
    reply.State = 1;
    reply.Settings = {QStringLiteral("1\t34"), QStringLiteral("inter\rnet"), QStringLiteral("10.0.0.1\n:5\a"),
                      QStringLiteral("us\x1B"), QStringLiteral("p\x7Fw")};
    reply.Version = QStringLiteral("V1.0\x01");
    reply.Read = {ReadTextField::Of("1\t34"), ReadTextField::Of("inter\rnet"), ReadTextField::Of("10.0.0.1\n:5\a"),
                  ReadTextField::Of("us\x1B"), ReadTextField::Of("p\x7Fw")};
    ModemForm->ModemReadPending = true;
    ModemForm->ShowModemReply(reply);
    // Whole, however narrow the field: a code cut in half would read as typed text.
    EXPECT_EQ(ModemForm->EditPIN->text(), QStringLiteral("1[0x09]34"));
    EXPECT_EQ(ModemForm->EditAPNName->text(), QStringLiteral("inter[0x0D]net"));
    EXPECT_EQ(ModemForm->EditIP->text(), QStringLiteral("10.0.0.1[0x0A]"));
    EXPECT_EQ(ModemForm->EditPort->text(), QStringLiteral("5[0x07]"));
    EXPECT_EQ(ModemForm->EditAPNUser->text(), QStringLiteral("us[0x1B]"));
    EXPECT_EQ(ModemForm->EditAPNPass->text(), QStringLiteral("p[0x7F]w"));
    EXPECT_EQ(ModemForm->LabelModemVData->text(), QStringLiteral("V1.0[0x01]"));
    EXPECT_EQ(ModemForm->EditPIN->echoMode(), QLineEdit::Password);

    // Typed over, the edit holds no more than its field again.
    QTest::keyClick(ModemForm->EditPIN, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ModemForm->EditPIN, QStringLiteral("987654"));
    EXPECT_EQ(ModemForm->EditPIN->text(), QStringLiteral("9876"));
}

TEST(SignText, ACodeShownIsFoundInWhatAnEditHolds)
{
    const std::pair<const char*, bool> cases[] = {
        {"12[0x0D]4", true}, {"[0x7f]", true}, {"a[0x00]", true}, {"12[0x0D", false},
        {"[0x0G]", false},   {"[0X0D]", false}, {"[0x1]", false}, {"internet", false}, {"", false}};
    for (const auto& [text, holds] : cases)
        EXPECT_EQ(SignText::holdsCode(QString::fromLatin1(text)), holds) << text;
}

} // namespace
