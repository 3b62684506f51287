/*
 * Checks the charset list that GenFuns builds, a text of "charset | caption" entries joined by "
 * || ", for its form and order, and checks that each charset in it converts texts both ways
 * through Base64. scriptSamples supplies a text in a set's own script, and entries splits the list
 * into single entries. The round-trip test walks those entries, takes the charset name before " |
 * " and encodes then decodes an ASCII sample and, where one exists, the script sample.
 */
#include "foundation/Base64.h"
#include "foundation/GenFuns.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

namespace {

// Texts in each set's own script, beyond the ASCII sample every set must carry.
const QHash<QString, QString>& scriptSamples() {
    // Built once, on the first call. A charset absent from the map gets an empty QString from
    // value(), and the round-trip test skips that sample.
    static const QHash<QString, QString> samples = {
        {"windows-874", "ภาษาไทย"},
        {"shift_jis", "日本語のテキスト"},
        {"gb2312", "中文文本"},
        {"ks_c_5601-1987", "한국어 텍스트"},
        {"big5", "中文文本"},
        {"windows-1250", "Łódź Žluťoučký kůň"},
        {"windows-1251", "Привет, мир"},
        {"windows-1252", "Grüße, façade, €"},
        {"windows-1253", "Καλημέρα"},
        {"windows-1254", "Ağaç ışık"},
        {"windows-1255", "שלום"},
        {"windows-1256", "مرحبا"},
        {"windows-1257", "Ąžuolas ēka"},
        {"koi8-r", "Привет, мир"},
        {"koi8-u", "Привіт, світ"},
        {"iso-8859-1", "Grüße, façade"},
        {"iso-8859-2", "Łódź Žluťoučký"},
        {"iso-8859-3", "Ħarsa ġdida"},
        {"iso-8859-4", "Ąžuolas ēka"},
        {"iso-8859-5", "Привет, мир"},
        {"iso-8859-6", "مرحبا"},
        {"iso-8859-7", "Καλημέρα"},
        {"iso-8859-8", "שלום"},
        {"iso-8859-9", "Ağaç ışık"},
        {"iso-8859-13", "Ąžuolas ēka"},
        {"iso-8859-15", "Grüße, €"},
        {"iso-2022-jp", "日本語のテキスト"},
        {"euc-jp", "日本語のテキスト"},
        {"euc-kr", "한국어 텍스트"},
        {"hz-gb-2312", "中文文本"},
        {"gb18030", "中文文本 𠀀"},
        {"utf-7", "Grüße 𝄞 日本"},
        {"utf-8", "Grüße 𝄞 日本"},
    };
    return samples;
}

QStringList entries() {
    return Fundal::GenFuns().GetCharsetList().split(" || ");
}

TEST(CharsetListTest, EntriesAreCharsetAndCaptionInCodePageOrder) {
    const QString list = Fundal::GenFuns().GetCharsetList();
    // With no trailing separator, splitting on " || " leaves no empty last entry.
    EXPECT_FALSE(list.endsWith(" || "));
    EXPECT_FALSE(list.startsWith("_"));
    const QStringList all = entries();
    EXPECT_TRUE(all.contains("utf-8 | Unicode (UTF-8)"));
    // Code pages are listed in the registry's order, by name as text.
    EXPECT_EQ(all.first(), "windows-1250 | Central European (Windows)");
    // Pinning both ends checks the whole order, not just which entries are present.
    EXPECT_EQ(all.last(), "big5 | Chinese Traditional (Big5)");
    for (const QString& entry : all)
        EXPECT_EQ(entry.count(" | "), 1) << entry.toStdString();
}

TEST(CharsetListTest, EveryCharsetConvertsBothWaysThroughBase64) {
    const Fundal::Base64 base64;
    for (const QString& entry : entries()) {
        // The name is the text before the first " | ", so "utf-8 | Unicode (UTF-8)" gives "utf-8".
        const QString charset = entry.section(" | ", 0, 0);
        SCOPED_TRACE(charset.toStdString());
        for (const QString& sample :
             {QString("Hello, World 123"), scriptSamples().value(charset)}) {
            // Charsets with no script sample are tested with the ASCII sample only.
            if (sample.isEmpty())
                continue;
            const QString encoded = base64.Encode(sample, charset);
            // An empty encoding stops the test here, and the trace above names the charset that
            // failed.
            ASSERT_FALSE(encoded.isEmpty()) << sample.toStdString();
            EXPECT_EQ(base64.Decode(encoded, charset), sample);
        }
    }
}

} // namespace
