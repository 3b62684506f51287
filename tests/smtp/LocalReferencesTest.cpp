#include "smtp/LocalReferences.h"
#include "smtp/InlineMedia.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Qpx::LocalReferences;
using namespace Qt::StringLiterals;

namespace {

QStringList unsent(const QString& html) {
    QString rest;
    const QList<Qpx::PictureSource> sources = Qpx::InlineMedia::Sources(html, &rest);
    return LocalReferences::Unsent(rest, sources);
}

// A srcset or <source> naming a local file goes where the img's own source stands in; a base
// naming a local folder goes; everything else stays as written.
TEST(LocalReferences, DropRemovesLocalAlternativesAndALocalBase) {
    const struct {
        const char* html;
        const char* dropped;
    } cases[] = {
        {R"(<img src="a.png" srcset="b.png 2x, a.png 1x">)", R"(<img src="a.png" >)"},
        {R"(<IMG SRC=a.png SRCSET='/d/b.png 2x' alt=x>)", R"(<IMG SRC=a.png  alt=x>)"},
        {R"(<picture><source srcset="b.webp" type="image/webp"><img src="a.png"></picture>)",
         R"(<picture><source  type="image/webp"><img src="a.png"></picture>)"},
        // only local candidates make it go; one among web ones is enough
        {R"(<img src="a.png" srcset="https://h/b.png 2x">)",
         R"(<img src="a.png" srcset="https://h/b.png 2x">)"},
        {R"(<img src="a.png" srcset="https://h/b.png 2x,b.png 3x">)", R"(<img src="a.png" >)"},
        // a web base makes relative candidates web ones
        {R"(<base href="https://h/"><img src="a.png" srcset="b.png 2x">)",
         R"(<base href="https://h/"><img src="a.png" srcset="b.png 2x">)"},
        // without a source of its own, nothing stands in for the srcset, nor for a <source>
        {R"(<picture><source srcset="b.png"><img srcset="c.png"></picture><source srcset="d">)",
         R"(<picture><source srcset="b.png"><img srcset="c.png"></picture><source >)"},
        {R"(<picture><source srcset="b.png"></picture><picture><source srcset="c.png">)",
         R"(<picture><source srcset="b.png"></picture><picture><source srcset="c.png">)"},
        {R"(<img srcset="b.png"><img src=" " srcset="b.png">)",
         R"(<img srcset="b.png"><img src=" " srcset="b.png">)"},
        {R"(<base href="file:///home/u/pics/" target="_blank"><p>)",
         R"(<base  target="_blank"><p>)"},
        {R"(<base href="pics/"><base href="/b/"><base href="http://h/">)",
         R"(<base ><base ><base href="http://h/">)"},
        // not tags: text, comments, SVG's
        {R"(<!-- <img src=a srcset=b> --><svg><source srcset="b"/></svg>x srcset="b")",
         R"(<!-- <img src=a srcset=b> --><svg><source srcset="b"/></svg>x srcset="b")"},
    };
    for (const auto& c : cases) {
        QString html = QString::fromUtf8(c.html);
        LocalReferences::Drop(html);
        EXPECT_EQ(html, QString::fromUtf8(c.dropped)) << c.html;
    }
}

// Every reference that resolves to a file of this machine, by what the user wrote and where it
// leads.
TEST(LocalReferences, InNamesEveryLocalReferenceLeft) {
    const struct {
        const char* html;
        QStringList names;
    } cases[] = {
        {R"(<a href="/d/n.pdf">n</a><a href="file:///d/m.pdf">)",
         {"/d/n.pdf", "file:///d/m.pdf (/d/m.pdf)"}},
        {R"(<a href="n.pdf">)", {"n.pdf (/n.pdf)"}},
        // a local base goes (Drop), what it leads to counts
        {R"(<base href="file:///d/"><a href="n.pdf">)", {"n.pdf (/d/n.pdf)"}},
        {R"(<svg><base href="file:///d/"/></svg>)", {"file:///d/ (/d/)"}},
        {R"(<img src="cid:x" srcset="/d/b.png 2x"><img srcset="/d/c.png">)", {"/d/c.png"}},
        {R"(<picture><source srcset="/d/b.png"><img alt="x"></picture>)", {"/d/b.png"}},
        {R"(<base href="https://h/"><a href="n.pdf"><img src="a.png">)", {}},
        {R"(<a href="#top"><a href=""><a href="mailto:a@example.org"><a href="cid:x">)", {}},
        {R"h(<a href="http://h/"><a href="//h/x"><a href="javascript:void(0)">)h", {}},
        {R"(<img srcset="https://h/a.png 1x, /d/b.png 2x">)", {"/d/b.png"}},
        {R"(<link rel="stylesheet" href="/d/s.css"><video poster="/d/p.png">)",
         {"/d/s.css", "/d/p.png"}},
        {R"(<form action="/d/f"><q cite="file://server/share/x">)",
         {"/d/f", "file://server/share/x"}},
        // the first of two attributes is the one a browser reads; the second is sent all the same
        {R"(<a href="http://h/" href="/d/n.pdf">)", {"/d/n.pdf"}},
        {R"h(<p style="background: url('/d/a.png')"><p style="background:URL( /d/b.png )">)h",
         {"/d/a.png", "/d/b.png"}},
        {R"h(<style>@import "/d/s.css"; p { background: url("/d/c.png") }</style>)h",
         {"/d/s.css", "/d/c.png"}},
        {R"(<svg><image xlink:href="/d/a.png"/><use href="/d/s.svg#i"/></svg>)",
         {"/d/a.png", "/d/s.svg#i (/d/s.svg)"}},
        {R"(<a href="/d/n.pdf">1</a><a href="/d/n.pdf">2</a>)", {"/d/n.pdf"}},
        // not references: text, comments, other attributes
        {R"(<!-- <a href="/d/n.pdf"> --><p title="/d/n.pdf">/d/n.pdf</p>)", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalReferences::In(QString::fromUtf8(c.html)), c.names) << c.html;
}

// Pictures, background and sound go inline; what is left is what stops the message.
TEST(LocalReferences, UnsentIsWhatIsLeftOnceTheInlinePartsAreTaken) {
    EXPECT_EQ(
        unsent(QStringLiteral(
            R"(<base href="file:///d/"><body background="bg.png"><bgsound src="s.wav">)"
            R"(<img src="a.png" srcset="b.png 2x"><picture><source srcset="c.png"><img src="d.png"></picture>)")),
        QStringList());
    EXPECT_EQ(unsent(QStringLiteral(
                  R"(<body background="bg.png"><p background="/d/bg2.png"><img srcset="b.png">)")),
              (QStringList{"/d/bg2.png", "b.png (/b.png)"}));
}

// An SVG picture goes out as its text: the files it links (which no <img> draws) would travel as
// paths, so they stop the message too, resolved against the picture's own folder.
TEST(LocalReferences, UnsentNamesTheLocalFilesAnSvgPictureLinks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QByteArray head = R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" )"
                            R"(xmlns:xlink="http://www.w3.org/1999/xlink">)";
    ASSERT_TRUE(write("linked.svg", head + R"(<image xlink:href="photo.jpg"/><a href="#top"/>)"
                                           R"(<image href="https://h/a.png"/></svg>)"));
    ASSERT_TRUE(write("plain.svg", head + R"(<rect width="4" height="4"/></svg>)"));
    // named .svg but no drawing: refused as no picture, not looked into
    ASSERT_TRUE(write("note.svg", R"(<p><a href="/d/n.pdf">n</a></p>)"));
    const QString photo = dir.filePath("photo.jpg");
    const QString linked = dir.filePath("linked.svg");
    const QByteArray inData = head + R"(<image href="/d/p.png"/></svg>)";
    const struct {
        QString html;
        QStringList names;
    } cases[] = {
        {u"<img src=\""_s + linked + u"\">"_s, {u"photo.jpg ("_s + photo + u") in "_s + linked}},
        {u"<body background=\""_s + linked + u"\">"_s,
         {u"photo.jpg ("_s + photo + u") in "_s + linked}},
        {u"<img src=\""_s + dir.filePath("plain.svg") + u"\">"_s, {}},
        {u"<img src=\""_s + dir.filePath("note.svg") + u"\">"_s, {}},
        {u"<img src=\"data:image/svg+xml;base64,"_s + QString::fromLatin1(inData.toBase64()) +
             u"\">"_s,
         {u"/d/p.png in "_s +
          QString(u"data:image/svg+xml;base64,"_s + QString::fromLatin1(inData.toBase64()))
              .left(40) +
          QChar(0x2026)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unsent(c.html), c.names) << c.html.toStdString();
}

} // namespace
