/*
 * Checks CodePage, a one-byte character set converted to and from QString through the static
 * functions toUnicode and fromUnicode. The tests share no state. Every byte value must decode to
 * exactly one UTF-16 unit, encode back to itself and give a character no other byte gives. A
 * sample of bytes must decode to fixed characters, and a Hungarian sentence must convert both
 * ways. Characters the set lacks must each encode as one '?'.
 */
#include "app/CodePage.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(CodePage, EveryByteRoundTripsThroughOneDistinctCharacter)
{
    // Holds each decoded unit so the size check at the end proves that the 256 bytes give 256
    // different characters.
    QSet<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString text = CodePage::toUnicode(byte);
        // ASSERT ends the test at the first byte that does not decode to one unit, because text[0]
        // would then be out of range or only part of the result.
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(CodePage::fromUnicode(text), byte) << b;
        seen.insert(text[0].unicode());
    }
    EXPECT_EQ(seen.size(), 256);
}

TEST(CodePage, MapsBytesToTheirCharacters)
{
    // Each byte comes with the single unit it must decode to. For example 0x80 gives U+20AC, while
    // 0x81, 0x83, 0x88, 0x90 and 0x98 give the code point with their own number.
    const struct
    {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {
        {0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x83, 0x0083},
        {0x84, 0x201E}, {0x88, 0x0088}, {0x8A, 0x0160}, {0x8C, 0x015A}, {0x8E, 0x017D}, {0x8F, 0x0179},
        {0x90, 0x0090}, {0x96, 0x2013}, {0x98, 0x0098}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9E, 0x017E},
        {0xA0, 0x00A0}, {0xA1, 0x02C7}, {0xA3, 0x0141}, {0xA5, 0x0104}, {0xAA, 0x015E}, {0xAF, 0x017B},
        {0xB0, 0x00B0}, {0xB3, 0x0142}, {0xB9, 0x0105}, {0xBC, 0x013D}, {0xBF, 0x017C}, {0xC0, 0x0154},
        {0xC1, 0x00C1}, {0xC8, 0x010C}, {0xC9, 0x00C9}, {0xCD, 0x00CD}, {0xD3, 0x00D3}, {0xD5, 0x0150},
        {0xD6, 0x00D6}, {0xD9, 0x016E}, {0xDA, 0x00DA}, {0xDB, 0x0170}, {0xDC, 0x00DC}, {0xDF, 0x00DF},
        {0xE1, 0x00E1}, {0xE9, 0x00E9}, {0xED, 0x00ED}, {0xF3, 0x00F3}, {0xF5, 0x0151}, {0xF6, 0x00F6},
        {0xFA, 0x00FA}, {0xFB, 0x0171}, {0xFC, 0x00FC}, {0xFE, 0x0163}, {0xFF, 0x02D9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(CodePage::toUnicode(QByteArray(1, static_cast<char>(c.byte))), QString(QChar(c.unicode)));
    }
}

TEST(CodePage, HungarianTextBothWays)
{
    const QString text = QString::fromUtf16(u"ÁRVÍZTŰRŐ tükörfúrógép, Őz és Űr: 25 °C");
    // The literal is split before "C" because "\xB0C" would otherwise be read as one longer hex
    // escape.
    const QByteArray bytes("\xC1RV\xCDZT\xDBR\xD5 t\xFCk\xF6rf\xFAr\xF3g\xE9p, \xD5z \xE9s \xDBr: 25 \xB0" "C");
    EXPECT_EQ(CodePage::fromUnicode(text), bytes);
    EXPECT_EQ(CodePage::toUnicode(bytes), text);
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const struct
    {
        const char16_t* text;
        QByteArray expected;
    } cases[] = {
        {u"\u65E5\u672C", "??"},                  // CJK
        {u"a\u0080b", "a?b"},                      // a C1 control the code page puts elsewhere (0x80 is the euro)
        {u"\u00F5\u00FB", "??"},                   // Latin-1 o/u with tilde/circumflex, not the double acute
        {u"x\U0001F600y", "x?y"},                  // one character outside the basic plane: one '?'
        {u"\xD800z", "?z"},                        // a lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(CodePage::fromUnicode(QStringView(c.text)), c.expected);
    }
}

} // namespace
