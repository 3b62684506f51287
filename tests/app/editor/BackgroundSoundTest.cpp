// The rich body's background sound: one element, its loop count, and where it goes.
#include "app/editor/BackgroundSound.h"

#include "../support/FakeHtmlEditor.h"

#include <gtest/gtest.h>

using Tavrel::BackgroundSound;

// LoopText rounds half to even (2.5 to 2, 3.5 to 4) and gives infinite for anything that rounds to
// 0. It keeps -1 and 32767 but refuses 40000 and -32769.
TEST(BackgroundSound, LoopCountTable) {
    const struct {
        double count;
        const char* text; // nullptr: refused
    } cases[] = {
        {0, "infinite"},  {1, "1"},         {2.5, "2"},        {3.5, "4"},        {-1, "-1"},
        {32767, "32767"}, {40000, nullptr}, {-32769, nullptr}, {0.4, "infinite"},
    };
    for (const auto& c : cases) {
        const auto text = BackgroundSound::LoopText(c.count);
        if (c.text)
            EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.count;
        else
            EXPECT_FALSE(text.has_value()) << c.count;
    }
}

TEST(BackgroundSound, TakesThePlaceOfTheBodyEndOrIsAppended) {
    // In the src attribute the quotes, ampersand and angle brackets become entities and # is
    // percent-encoded.
    const QString path = "/home/u/My \"Sounds\" & <more> #1/ding.wav";
    const QString element = "<BGSOUND src=\"/home/u/My &quot;Sounds&quot; &amp; &lt;more&gt; "
                            "%231/ding.wav\" loop=2>";
    // The element takes the place of the closing body tag, which is dropped, on a line of its own;
    // with no body end it is appended.
    EXPECT_EQ(BackgroundSound::Insert("<html><BODY>hi</BODY></html>", path, 2),
              "<html><BODY>hi\r\n" + element + "\r\n</html>");
    EXPECT_EQ(BackgroundSound::Insert("<p>no end", path, 2), "<p>no end\r\n" + element + "\r\n");
    // Twice: only the second sound stays.
    const QString once = *BackgroundSound::Insert("<body>x</body>", "/a.wav", 1);
    const QString twice = *BackgroundSound::Insert(once, "/b.wav", 0);
    EXPECT_EQ(twice.count("BGSOUND", Qt::CaseInsensitive), 1);
    EXPECT_TRUE(twice.contains("src=\"/b.wav\" loop=infinite>"));
    // A refused count leaves the old sound in place.
    EXPECT_FALSE(BackgroundSound::Insert(once, "/c.wav", 40000).has_value());
}

// Remove cuts only the first bgsound, matched without regard to case, from its start to the next
// >.
TEST(BackgroundSound, RemoveFirstOnTheEditor) {
    Testing::FakeHtmlEditor editor;
    editor.document = "<body>a<bgsound src=\"x\" loop=1>b<BGSOUND src=\"y\">c</body>";
    BackgroundSound::Remove(editor);
    EXPECT_EQ(editor.document, "<body>ab<BGSOUND src=\"y\">c</body>");
    editor.document = "<body>plain</body>";
    editor.loads = 0;
    BackgroundSound::Remove(editor);
    EXPECT_EQ(editor.loads, 0) << "nothing to remove: the document is not reloaded";
    editor.document = "<body>open <bgsound src=\"x\"</body";
    BackgroundSound::Remove(editor);
    EXPECT_EQ(editor.document, "<body>open <bgsound src=\"x\"</body") << "no \">\": nothing cut";
    // A refused count makes Apply return false.
    EXPECT_FALSE(BackgroundSound::Apply(editor, "/s.wav", 1e9));
    EXPECT_TRUE(BackgroundSound::Apply(editor, "/s.wav", 1));
    EXPECT_TRUE(editor.document.endsWith("<BGSOUND src=\"/s.wav\" loop=1>\r\n"));
}
