// Insert > Text from file, Horizontal line and Signature: what arrives, from which file, and
// that the clipboard is left to the user.
#include "app/editor/RichInsert.h"
#include "app/editor/SignatureInsert.h"
#include "app/editor/TextFromFile.h"

#include "../support/FakeHtmlEditor.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using Tavrel::RichInsert;
using Tavrel::SignatureInsert;
using Tavrel::TextFromFile;

namespace {

// An editor that takes the first `ignored` insertions without effect, as one that is still
// loading does.
class SlowEditor : public Testing::FakeHtmlEditor {
public:
    // How many of the next insertions are dropped. Each dropped insertion counts it down by one.
    int ignored = 0;
    // Every insertion offered, whether taken or dropped, so its size is the number of tries.
    QStringList inserted;
    int focused = 0;

    void InsertHtml(const QString& html) override {
        inserted << html;
        if (ignored > 0)
            --ignored;
        else
            FakeHtmlEditor::InsertHtml(html);
    }
    // Counts the focus calls, which the tries cases expect to be one per try.
    void Focus() override { ++focused; }
};

// Whether the insertion changed the document, as the editor answers at once.
std::optional<bool> Inserted(Testing::FakeHtmlEditor& editor, const QString& html) {
    // This stays empty unless the callback runs during the call. An answer that comes later would
    // therefore show as nullopt.
    std::optional<bool> changed;
    RichInsert::Html(editor, html, [&changed](bool inserted) { changed = inserted; });
    return changed;
}

class InsertTest : public ::testing::Test {
protected:
    // A known clipboard text is set here, and TearDown checks that no insertion replaced it.
    void SetUp() override { QGuiApplication::clipboard()->setText(Sentinel); }
    // The user's clipboard survives every insertion.
    void TearDown() override { EXPECT_EQ(QGuiApplication::clipboard()->text(), Sentinel); }

    // Writes the raw bytes under the temporary folder and returns the full path for the reader
    // under test.
    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static constexpr auto Sentinel = "user's clipboard";
    QTemporaryDir dir;
};

// A leading byte order mark is dropped and the UTF-8 text kept. Bytes that are not valid UTF-8 are
// read as Windows-1252, as the third case expects. An empty file gives an empty string, while a
// missing path or a folder gives nothing.
TEST_F(InsertTest, FileTextArrivesByItsEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"bom.txt",
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9 na\xC3\xAFve\r\n\xC3\xBC"
         "ber",
         QStringLiteral("Café naïve\r\nüber")},
        {"utf8.txt",
         "Stra\xC3\x9F"
         "e",
         QStringLiteral("Straße")},
        {"cp1252.txt", "Caf\xE9 \x80 5 \x93quoted\x94", QStringLiteral("Café € 5 “quoted”")},
        {"empty.txt", "", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFromFile::Read(Write(QLatin1String(c.name), c.bytes)), c.text) << c.name;
    EXPECT_EQ(TextFromFile::Read(dir.filePath("missing.txt")), std::nullopt);
    EXPECT_EQ(TextFromFile::Read(dir.path()), std::nullopt);
}

// The HTML filter is offered only when the body is rich.
TEST_F(InsertTest, DialogFiltersFollowTheBodyFormat) {
    EXPECT_EQ(TextFromFile::Filters(false), (QStringList{"Text Files (*.txt)", "All Files (*)"}));
    EXPECT_EQ(TextFromFile::Filters(true),
              (QStringList{"Text Files (*.txt)", "HTML Files (*.htm *.html)", "All Files (*)"}));
}

// Each try inserts and focuses once, and trying stops at the first insertion that changes the
// document or after three. With 2 ignored, tries one and two are dropped and the third lands. With
// 5 ignored, all three are dropped and the callback still answers false. Empty HTML changes
// nothing after one try.
TEST_F(InsertTest, RichInsertTriesAtMostThreeTimes) {
    struct Case {
        const char* html;
        int ignored;
        int tries;
        bool changed;
    };
    const Case cases[] = {
        {"<p>one</p>", 0, 1, true},
        {"<p>one</p>", 2, 3, true},
        {"<p>one</p>", 5, 3, false}, // an editor that never takes it: the command still ends
        {"", 0, 1, false},
    };
    for (const Case& c : cases) {
        SlowEditor editor;
        editor.document = QStringLiteral("<body>x</body>");
        editor.ignored = c.ignored;
        EXPECT_EQ(Inserted(editor, QLatin1String(c.html)), c.changed) << c.ignored;
        EXPECT_EQ(editor.inserted.size(), c.tries) << c.ignored;
        EXPECT_EQ(editor.focused, c.tries);
    }
    // The document starts empty here, so the one dropped "<HR>" is followed by a second try that
    // leaves exactly "<HR>".
    SlowEditor editor;
    editor.ignored = 1;
    std::optional<bool> line;
    RichInsert::Line(editor, [&line](bool changed) { line = changed; });
    EXPECT_EQ(line, true);
    EXPECT_EQ(editor.inserted, (QStringList{"<HR>", "<HR>"}));
    EXPECT_EQ(editor.document, QStringLiteral("<HR>"));
}

// A name's own sign_<name>.dll file comes first. After that, the first tab-separated line for the
// name in signs.dll is used. A linked file whose extension is .HTML, in any case, gives HTML.
TEST_F(InsertTest, SignatureResolvesInOrder) {
    const QString signs = dir.filePath("signs");
    QDir().mkpath(signs);
    const QString list = signs + "/signs.dll";
    const QString html = Write("card.HTML", "<p>Card <b>HTML</b></p>");
    const QString text = Write("plain.txt", "\xEF\xBB\xBFPlain \xC3\xA9");
    const QString other = Write("other.txt", "Other");
    Write("signs/sign_Own.dll", "\xEF\xBB\xBFOwn text");
    Write("signs/sign_Both.dll", "\xEF\xBB\xBF"
                                 "Both own");
    Write("signs/signs.dll",
          ("Own\t\r\nBoth\t" + text + "\r\nCard\t" + html + "\r\nPlain\t" + text + "\r\nPlain\t" +
           other + "\r\nGone\t" + dir.filePath("gone.txt") + "\r\nBare\t\r\n")
              .toUtf8());
    struct Case {
        const char* name;
        std::optional<SignatureInsert::Text> text;
    };
    using T = SignatureInsert::Text;
    const Case cases[] = {
        {"Own", T{"Own text", false}},
        {"Both", T{"Both own", false}}, // its own file wins over the link
        {"Card", T{"<p>Card <b>HTML</b></p>", true}},
        {"Plain", T{"Plain é", false}}, // the first line of a name counts
        {"plain", std::nullopt},        // names match in their case
        {"Gone", std::nullopt},         // the linked file is missing
        {"Bare", std::nullopt},         // neither a text nor a link
        {"Unknown", std::nullopt},
        {"../signs/sign_Own", std::nullopt}, // a name never reaches outside the folder
    };
    for (const Case& c : cases) {
        const auto got = SignatureInsert::Resolve(QLatin1String(c.name), signs, list);
        // When the presence is wrong, the content check is skipped, since there would be nothing
        // to dereference.
        ASSERT_EQ(got.has_value(), c.text.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->Content, c.text->Content) << c.name;
            EXPECT_EQ(got->Html, c.text->Html) << c.name;
        }
    }
}

} // namespace
