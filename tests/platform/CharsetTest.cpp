// Character-set conversion on ICU: exact bytes per set, marks, and unknown names.
#include "platform/charset/Charset.h"
#include "platform/charset/Ansi.h"

#include <gtest/gtest.h>

using Platform::Ansi;
using Platform::Charset;

// Each case is checked four ways: encoding with and without the mark, and decoding with and
// without it, so the mark is written only on request and dropped on reading.
TEST(CharsetTest, BytesOfEachSetAndItsMark) {
    const struct {
        const char* charset;
        QString text;
        QByteArray bytes; // hexadecimal
        // The set's mark, in hexadecimal; empty for sets without one, so bom + bytes equals bytes
        // and the with-mark checks repeat the plain ones.
        QByteArray bom;
    } cases[] = {
        {"utf-8", QStringLiteral("é€"), "c3a9e282ac", "efbbbf"},
        {"UTF-8", QStringLiteral("é€"), "c3a9e282ac", "efbbbf"},
        {"windows-1252", QStringLiteral("é€"), "e980", ""},
        {"iso-8859-1", QStringLiteral("éÿ"), "e9ff", ""},
        {"gbk", QStringLiteral("中文"), "d6d0cec4", ""},
        {"big5", QStringLiteral("中文"), "a4a4a4e5", ""},
        {"Shift_JIS", QStringLiteral("日本"), "93fa967b", ""},
        {"koi8-r", QStringLiteral("Привет"), "f0d2c9d7c5d4", ""},
        {"utf-16le", QStringLiteral("A€"), "4100ac20", "fffe"},
        {"unicode", QStringLiteral("A€"), "4100ac20", "fffe"},
        {"unicodeFFFE", QStringLiteral("A"), "0041", "feff"},
    };
    for (const auto& c : cases) {
        const QString charset = QString::fromLatin1(c.charset);
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        const QByteArray bom = QByteArray::fromHex(c.bom);
        // The set's name goes into the failure message, since the loop alone does not tell which
        // case failed.
        EXPECT_EQ(Charset::ToBytes(c.text, charset), bytes) << c.charset;
        // The third argument asks for the mark, which goes before the text's bytes.
        EXPECT_EQ(Charset::ToBytes(c.text, charset, true), bom + bytes) << c.charset;
        EXPECT_EQ(Charset::ToText(bytes, charset), c.text) << c.charset;
        // A leading mark of the set itself is dropped, so the same text comes back as without it.
        EXPECT_EQ(Charset::ToText(bom + bytes, charset), c.text) << c.charset;
    }
}

// At most one mark at the start is dropped, and only the named set's own; other bytes there decode
// as ordinary characters.
TEST(CharsetTest, OnlyTheSetsOwnMarkIsDropped) {
    // In windows-1252 the three UTF-8 mark bytes are plain characters, so they stay as three
    // letters before abc.
    EXPECT_EQ(Charset::ToText("\xEF\xBB\xBF"
                              "abc",
                              QStringLiteral("windows-1252")),
              QStringLiteral("ï»¿abc"));
    // With two UTF-8 marks, only the first goes: the second stays in the text as U+FEFF.
    EXPECT_EQ(Charset::ToText("\xEF\xBB\xBF\xEF\xBB\xBF"
                              "a",
                              QStringLiteral("utf-8")),
              QStringLiteral("\uFEFFa"));
    // A UTF-16 mark is no UTF-8 mark: it stays, as two substitutes.
    EXPECT_EQ(Charset::ToText("\xFF\xFE"
                              "A",
                              QStringLiteral("utf-8")),
              QStringLiteral("\uFFFD\uFFFDA"));
}

// An unknown, empty or blank name gives a result that tests false in both directions, not text in
// some default set.
TEST(CharsetTest, UnknownOrEmptyNameGivesNoResult) {
    for (const char* name : {"no-such-charset", "", "  "}) {
        EXPECT_FALSE(Charset::ToBytes(QStringLiteral("abc"), QString::fromLatin1(name))) << name;
        EXPECT_FALSE(Charset::ToText("abc", QString::fromLatin1(name))) << name;
    }
}

// Encoding gives UTF-8; decoding reads UTF-8 and turns to windows-1252 for bytes that are not
// valid UTF-8.
TEST(CharsetTest, AnsiIsUtf8WithAWindows1252Fallback) {
    EXPECT_EQ(Ansi::Encode(QStringLiteral("Grüße €")), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                                  "e \xE2\x82\xAC"));
    EXPECT_EQ(Ansi::Decode("Gr\xC3\xBC\xC3\x9F"
                           "e"),
              QStringLiteral("Grüße"));
    // These bytes are not valid UTF-8, so they are read as windows-1252.
    EXPECT_EQ(Ansi::Decode("Gr\xFC\xDF"
                           "e \x80"),
              QStringLiteral("Grüße €"));
    // Empty input decodes to empty text.
    EXPECT_EQ(Ansi::Decode(QByteArray()), QString());
    // Lines appended in UTF-8 to a Windows file keep their own code page.
    EXPECT_EQ(Ansi::Decode("caf\xE9\r\nGr\xC3\xBC\xC3\x9F"
                           "e\r\n\x80"),
              QStringLiteral("café\r\nGrüße\r\n€"));
}
