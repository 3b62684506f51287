// The byte rules of a box's files: marks, UTF-8 sniffing, UTF-32 and the code pages.
#include "unitext/TextFileBytes.h"
#include "unitext/CodepageConverter.h"
#include "unitext/UniTextTypes.h"

#include <gtest/gtest.h>

using Lumitext::CodepageConverter;
using Lumitext::TextFileBytes;
namespace Bom = Lumitext::BomValue;

namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

QString Units(std::initializer_list<char16_t> units) {
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

} // namespace

TEST(FileMarks, TheFirstRuleThatHoldsDecides) {
    const struct {
        const char* bytes;
        int bom;
        int start;
    } cases[] = {
        {"0000feff41", Bom::Utf32BigEndian, 4},
        {"fffe000041", Bom::Utf32LittleEndian, 4},
        {"feff0041", Bom::Utf16BigEndian, 2},
        {"fffe4100", Bom::Utf16LittleEndian, 2},
        {"efbbbf41", Bom::Utf8Bom, 3},
        {"2b2f76382d41", Bom::Utf7Bom, 5},
        {"2b2f76387841", Bom::NoBomAnsi, 0}, // "+/v8x..."
        {"41424344", Bom::NoBomAnsi, 0},
        // Nothing but a mark (or a mark one byte short of the size rule) is no mark.
        {"0000feff", Bom::NoBomAnsi, 0},
        {"fffe0000", Bom::Utf16LittleEndian, 2}, // UTF-32 LE needs 5 bytes; UTF-16 LE holds
        {"feff", Bom::NoBomAnsi, 0},
        {"fffe", Bom::NoBomAnsi, 0},
        {"efbbbf", Bom::NoBomAnsi, 0},
        {"2b2f76382d", Bom::NoBomAnsi, 0},
        {"", Bom::NoBomAnsi, 0},
    };
    for (const auto& c : cases) {
        const auto mark = TextFileBytes::DetectMark(Hex(c.bytes));
        EXPECT_EQ(mark.Bom, c.bom) << c.bytes;
        EXPECT_EQ(mark.DataStart, c.start) << c.bytes;
    }
}

TEST(FileMarks, DecodeByMarkAndSniff) {
    const struct {
        const char* bytes;
        bool autodetect;
        int codepage;
        QString text;
        int bom;
    } cases[] = {
        {"fffe41004200", true, 0, "AB", Bom::Utf16LittleEndian},
        {"feff00410042", true, 0, "AB", Bom::Utf16BigEndian},
        {"efbbbf41c3a9", true, 0, QStringLiteral("Aé"), Bom::Utf8Bom},
        {"41c3a9", true, 1252, QStringLiteral("Aé"), Bom::NoBomUtf8},
        {"41c3a9", false, 1252, QStringLiteral("AÃ©"), Bom::NoBomAnsi},
        {"41c3a9", false, 0, QStringLiteral("Aé"), Bom::NoBomAnsi}, // system page is UTF-8
        {"41e9", false, 0, QStringLiteral("Aé"), Bom::NoBomAnsi},   // else Windows-1252
        {"4142", true, 0, "AB", Bom::NoBomAnsi},                    // ASCII alone is not UTF-8
        {"2b2f76382d2b414f6b2d", true, 0, QStringLiteral("é"), Bom::Utf7Bom},
        {"2b2f76387841", true, 0, "+/v8xA", Bom::NoBomAnsi},
        {"fffe", true, 1252, QStringLiteral("ÿþ"), Bom::NoBomAnsi},
        {"fffe410042", true, 0, "A", Bom::Utf16LittleEndian}, // an odd last byte is dropped
    };
    for (const auto& c : cases) {
        int bom = -7;
        EXPECT_EQ(TextFileBytes::Decode(Hex(c.bytes), c.autodetect, c.codepage, bom), c.text)
            << c.bytes;
        EXPECT_EQ(bom, c.bom) << c.bytes;
    }
    int kept = Bom::Utf16BigEndian;
    EXPECT_EQ(TextFileBytes::Decode({}, true, 0, kept), QString());
    EXPECT_EQ(kept, Bom::Utf16BigEndian) << "an empty file keeps the mark";
}

TEST(FileMarks, IsUtf8Sniffing) {
    const QByteArray ascii(2046, 'a');
    const struct {
        QByteArray bytes;
        int max;
        bool utf8;
    } cases[] = {
        {"abc", 10, false},
        {Hex("c3a9"), 10, true},
        {Hex("c3a9"), -1, false},
        {Hex("c3a9"), 1, false}, // the sequence reaches past the sample: not judged
        {Hex("c3a9"), 2, true},
        {Hex("c3a941"), 3, true},
        {Hex("80"), 10, false},
        {Hex("c341"), 10, false},
        {Hex("fffec3a9"), 10, true}, // FE and FF are skipped
        {Hex("e282ac41"), 10, true},
        {Hex("f09f98804141"), 10, true},
        {Hex("fc8080808080") + "A", 10, true}, // a five-continuation lead byte
        // A sequence across byte 2048 is cut by the sample: judged only by what came before.
        {ascii + Hex("e282ac"), 2048, false},
        {Hex("c3a9") + QByteArray(2043, 'a') + Hex("e282"), 2048, true},
        {ascii + Hex("c3a9"), 2048, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFileBytes::IsUtf8(c.bytes, c.max), c.utf8) << c.bytes.left(8).toHex().data();
}

TEST(FileMarks, Utf32BothWays) {
    EXPECT_EQ(TextFileBytes::Utf32ToText(Hex("ffff1000"), false), Units({0xDBFF, 0xDFFF}));
    EXPECT_EQ(TextFileBytes::Utf32ToText(Hex("00001100"), false), QString()) << "past U+10FFFF";
    EXPECT_EQ(TextFileBytes::Utf32ToText(Hex("0000ffff"), true), QString(QChar(0xFFFF)));
    EXPECT_EQ(TextFileBytes::Utf32ToText(Hex("41000000424300"), false), "A") << "a rest of 3";
    const QString mixed = QStringLiteral("A\U0001F600");
    EXPECT_EQ(TextFileBytes::TextToUtf32(mixed, false), Hex("4100000000f60100"));
    EXPECT_EQ(TextFileBytes::TextToUtf32(mixed, true), Hex("000000410001f600"));
    // A lone low surrogate is its own value; a lone high one names nothing and is left out.
    EXPECT_EQ(TextFileBytes::TextToUtf32(Units({0xDC00, 0xD800, u'B'}), false),
              Hex("00dc000042000000"));
}

TEST(FileMarks, EncodeByMark) {
    const QString text = QStringLiteral("Aé");
    const struct {
        int bom;
        const char* bytes;
    } cases[] = {
        {Bom::NoBomAnsi, "41c3a9"}, // the system page: UTF-8
        {Bom::NoBomUtf8, "41c3a9"},
        {Bom::Utf8Bom, "efbbbf41c3a9"},
        {Bom::Utf7Bom, "2b2f76382d412b414f6b2d"},
        {Bom::Utf16LittleEndian, "fffe4100e900"},
        {Bom::Utf16BigEndian, "feff004100e9"},
        {Bom::Utf32LittleEndian, "fffe000041000000e9000000"},
        {Bom::Utf32BigEndian, "0000feff00000041000000e9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFileBytes::Encode(text, c.bom, 0).value_or("-").toHex(), QByteArray(c.bytes))
            << c.bom;
    EXPECT_EQ(TextFileBytes::Encode(text, Bom::NoBomAnsi, 1252), Hex("41e9"));
    // Nothing, not an empty file, where the text cannot be written in the asked form.
    const std::pair<int, int> unwritable[] = {
        {5, 0}, {-1, 0}, {Bom::NoBomAnsi, 1361}, {Bom::NoBomAnsi, 10001}, {Bom::NoBomAnsi, 12345}};
    for (const auto& [bom, codepage] : unwritable)
        EXPECT_EQ(TextFileBytes::Encode(text, bom, codepage), std::nullopt) << bom << codepage;
}

TEST(FileMarks, CodePagesBothWays) {
    const struct {
        int codepage;
        QString text;
        const char* bytes;
    } cases[] = {
        {1252, QStringLiteral("é€"), "e980"},
        {866, QStringLiteral("Привет"), "8fe0a8a2a5e2"},
        {932, QStringLiteral("日本～"), "93fa967b8160"}, // the Windows variant's wave dash
        {10000, QStringLiteral("é™"), "8eaa"},
        {28605, QStringLiteral("€"), "a4"},
        {950, QStringLiteral("中文"), "a4a4a4e5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodepageConverter::Encode(c.text, c.codepage).value_or("-").toHex(),
                  QByteArray(c.bytes))
            << c.codepage;
        EXPECT_EQ(CodepageConverter::Decode(Hex(c.bytes), c.codepage), c.text) << c.codepage;
    }
    // Pages without a converter here, and pages not in the list, convert to nothing.
    for (int page : {1361, 10001, 10004, 12345}) {
        EXPECT_EQ(CodepageConverter::Encode("A", page), std::nullopt) << page;
        EXPECT_EQ(CodepageConverter::Decode("A", page), QString()) << page;
    }
    for (const auto& entry : Lumitext::FileCodepage::Entries()) {
        if (entry.Value != 0) {
            EXPECT_FALSE(CodepageConverter::ConverterName(entry.Value).isEmpty()) << entry.Value;
        }
    }
    EXPECT_EQ(Lumitext::FileCodepage::Entries().size(), 45);
}
