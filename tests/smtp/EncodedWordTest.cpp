#include "smtp/EncodedWord.h"

#include <gtest/gtest.h>

using Qpx::EncodedWord;

TEST(EncodedWord, WordsStayWithin75AndJoinToTheText) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString cases[] = {
        QString(40, u'x'),
        QString(200, u'x'),
        QString(56, QChar(0x0436)),
        u"a "_qs + emoji.repeated(40),
        u"Съешь же ещё этих мягких французских булок, да выпей чаю"_qs.repeated(3),
        QString(44, u'y') + u' ' + emoji.repeated(3),
        u"a "_qs + QString(42, u'b') + emoji, // a cut at the blank still leaves too much
    };
    for (const QString& text : cases) {
        QString joined;
        for (const QByteArray& word : EncodedWord::Words(text)) {
            EXPECT_LE(word.size(), EncodedWord::MaxLength) << text.toStdString();
            ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
            joined += QString::fromUtf8(QByteArray::fromBase64(word.mid(10).chopped(2)));
        }
        EXPECT_EQ(joined, text);
    }
}
