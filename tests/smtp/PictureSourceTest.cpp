#include "smtp/PictureSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Qpx::PictureSource;
using Kind = PictureSource::Kind;

namespace {

// Each reference as the editor's page (base file:///) resolves it.
TEST(PictureSource, ReferencesResolveAsThePageResolvesThem) {
    // One row per reference: the kind Of must give, and the path it must lead to, which is empty
    // whenever the kind is not File.
    const struct {
        QString reference;
        Kind kind;
        QString path;
    } cases[] = {
        {"/d/p1.png", Kind::File, "/d/p1.png"},
        {"file:///d/p1.png", Kind::File, "/d/p1.png"},
        {"file://localhost/d/p1.png", Kind::File, "/d/p1.png"},
        {"FILE://LocalHost/d/p1.png", Kind::File, "/d/p1.png"},
        {"/d/a%20b.png", Kind::File, "/d/a b.png"},
        {"file:///d/%E4%B8%AD.png", Kind::File, QStringLiteral("/d/中.png")},
        {"/d/a b.png", Kind::File, "/d/a b.png"},
        {"/d/100%.png", Kind::File, "/d/100%.png"}, // no escape: stays
        {"/d/p1.png?v=2", Kind::File, "/d/p1.png"},
        {"/d/p1.png#x", Kind::File, "/d/p1.png"},
        {"file:///d/p1.png?v=2#x", Kind::File, "/d/p1.png"},
        {" /d/p1\n.png ", Kind::File, "/d/p1.png"},
        // C0 controls and blanks around a URL go, tabs and line breaks in it too
        {"\x01\x1F /d/p1.png\x7F", Kind::File, "/d/p1.png\x7F"},
        {"\x01http://h/x.png", Kind::Kept, ""},
        {"ht\ttp://h/x.png", Kind::Kept, ""},
        {QStringLiteral("\u00A0/d/p1.png"), Kind::File, QStringLiteral("/\u00A0/d/p1.png")},
        // placeholders that show nothing
        {"about:blank", Kind::Kept, ""},
        {"ABOUT:blank#x", Kind::Kept, ""},
        {"javascript:void(0)", Kind::Kept, ""},
        {" java\nscript:''", Kind::Kept, ""},
        // "file:" and a relative path: against the base, as a browser reads it
        {"file:files/p1.png", Kind::File, "/files/p1.png"},
        {"FILE:files\\p1.png", Kind::File, "/files/p1.png"},
        {"file:/d/p1.png", Kind::File, "/d/p1.png"},
        // relative to the page's base, not to the program's working folder
        {"p1.png", Kind::File, "/p1.png"},
        {"d/../e/p1.png", Kind::File, "/e/p1.png"},
        {"http://h/x.png", Kind::Kept, ""},
        {"HTTPS://h/x.png", Kind::Kept, ""},
        {"//h/x.png", Kind::Kept, ""},
        {"cid:k", Kind::Kept, ""},
        {"", Kind::Kept, ""},
        {"file://server/share/p.png", Kind::Unreadable, ""},
        {"C:\\pics\\p.png", Kind::Unreadable, ""},
        {"blob:file:///4f2a", Kind::Unreadable, ""},
        {"data:image/png", Kind::Unreadable, ""},
        {"data:image/png;base64,@@@", Kind::Unreadable, ""},
    };
    for (const auto& c : cases) {
        const PictureSource source = PictureSource::Of(c.reference);
        EXPECT_EQ(source.kind(), c.kind) << c.reference.toStdString();
        EXPECT_EQ(source.Path(), c.path) << c.reference.toStdString();
    }
    // against a document's base
    const struct {
        QString reference;
        QString base;
        Kind kind;
        QString path;
    } based[] = {
        {"p1.png", "file:///home/u/", Kind::File, "/home/u/p1.png"},
        {"p1.png", "file:///home/u/doc.html", Kind::File, "/home/u/p1.png"},
        {"file:files/p1.png", "file:///home/u/doc.html", Kind::File, "/home/u/files/p1.png"},
        {"../p1.png", "file:///home/u/", Kind::File, "/home/p1.png"},
        {"/d/p1.png", "file:///home/u/", Kind::File, "/d/p1.png"},
        {"red.png", "https://example.org/pics/", Kind::Kept, ""},
        {"file:files/p1.png", "https://example.org/", Kind::File, "/files/p1.png"},
        {"red.png", "ftp://example.org/", Kind::Unreadable, ""},
    };
    for (const auto& c : based) {
        const PictureSource source = PictureSource::Of(c.reference, QUrl(c.base));
        EXPECT_EQ(source.kind(), c.kind)
            << c.reference.toStdString() << " " << c.base.toStdString();
        EXPECT_EQ(source.Path(), c.path)
            << c.reference.toStdString() << " " << c.base.toStdString();
    }
}

// The user is told what they wrote, and where that led when it differs.
TEST(PictureSource, ANameSaysWhatWasWrittenAndWhereItLed) {
    // Name() trims the surrounding blanks and appends the resolved path in parentheses only when
    // it differs from what was written.
    EXPECT_EQ(PictureSource::Of("/d/p1.png").Name(), "/d/p1.png");
    EXPECT_EQ(PictureSource::Of(" /d/p1.png\n").Name(), "/d/p1.png");
    EXPECT_EQ(PictureSource::Of("file:files/p1.png").Name(), "file:files/p1.png (/files/p1.png)");
    EXPECT_EQ(PictureSource::Of("red.png", QUrl("file:///home/u/")).Name(),
              "red.png (/home/u/red.png)");
}

// A chosen file goes into the page under a reference that names it again, whatever its name.
TEST(PictureSource, AReferenceToAPathNamesThatPath) {
    // These paths hold "%", "#", "?", a backslash, spaces, a non-Latin letter and "&amp;". Each
    // would be read as an escape, fragment, query, separator or entity unless ReferenceTo escapes
    // it, so the round trip must give the path back unchanged.
    for (const QString& path :
         {u"/d/p1.png"_qs, u"/d/50%41 #1?v=2\\x b.png"_qs, QStringLiteral("/d/中 &amp;.png")}) {
        const PictureSource source = PictureSource::Of(PictureSource::ReferenceTo(path));
        EXPECT_EQ(source.kind(), Kind::File) << path.toStdString();
        EXPECT_EQ(source.Path(), path);
    }
    // A plain space is left as it is, since Of already reads a raw space as part of the path.
    EXPECT_EQ(PictureSource::ReferenceTo(u"/d/a b.png"_qs), u"/d/a b.png"_qs);
}

// Scheme and ";base64" match in any case, and line breaks in the payload are dropped. Unpadded
// base64 is accepted, so "R0lGODlhAQ" gives seven bytes. Percent escapes are decoded first:
// "%2B%2B%2B%2B" becomes "++++", whose four 62s decode to FB EF BE. Without ";base64" the payload
// is only percent-decoded.
TEST(PictureSource, DataUrlsCarryTheirBytes) {
    const struct {
        QString reference;
        QByteArray bytes;
    } cases[] = {
        {"data:image/gif;base64,R0lGODlh", "GIF89a"},
        {"DATA:image/gif;BASE64,R0lG\nODlh", "GIF89a"},
        {"data:image/gif;base64,R0lGODlhAQ", QByteArray("GIF89a\x01", 7)},
        {"data:image/gif;base64,R0lGODlh%2B%2B%2B%2B", QByteArray("GIF89a\xFB\xEF\xBE", 9)},
        {"data:,GIF89a%01", "GIF89a\x01"},
    };
    for (const auto& c : cases) {
        const PictureSource source = PictureSource::Of(c.reference);
        EXPECT_EQ(source.kind(), Kind::Data) << c.reference.toStdString();
        EXPECT_EQ(source.Data(), c.bytes) << c.reference.toStdString();
    }
    // The reference is 22 + 100 = 122 characters long; Name() shows only its first 40 followed by
    // an ellipsis.
    const QString pasted = "data:image/png;base64," + QString(100, 'A');
    EXPECT_EQ(PictureSource::Of(pasted).Name(), pasted.left(40) + QChar(0x2026));
}

TEST(PictureSource, OnlyWhatCanBeOpenedIsReadable) {
    // Readable() goes by whether the resolved path opens: the empty file is reached through "%20",
    // and the folder itself counts.
    QTemporaryDir dir;
    QFile file(dir.filePath("a b.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(PictureSource::Of(dir.filePath("a%20b.png")).Readable());
    EXPECT_TRUE(PictureSource::Of(dir.path()).Readable()); // there, though no picture
    EXPECT_FALSE(PictureSource::Of(dir.filePath("gone.png")).Readable());
    EXPECT_FALSE(PictureSource::Of("file://server/p.png").Readable());
    // dangling.png becomes a symbolic link to the missing gone.png, so the name exists but opening
    // it fails.
    ASSERT_TRUE(QFile::link(dir.filePath("gone.png"), dir.filePath("dangling.png")));
    EXPECT_FALSE(PictureSource::Of(dir.filePath("dangling.png")).Readable());
}

} // namespace
