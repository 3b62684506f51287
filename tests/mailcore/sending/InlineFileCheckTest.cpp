#include "mailcore/sending/InlineFileCheck.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/VisiblePictures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Mailcore::InlineFileCheck;
using Mailcore::VisiblePictures;

namespace {

TEST(VisiblePictures, HiddenPicturesAndPicturesInHiddenPlacesDoNotCount) {
    struct Case {
        const char* html;
        QStringList shown;
    } cases[] = {
        {"<p>Hi <img src=\"a.png\" width=\"80\"></p>", {"a.png"}},
        {"<img src=a.png hidden>", {}},
        {"<img hidden=\"\" src=a.png>", {}},
        {"<img src=a.png width=0>", {}},
        {"<img src=a.png height=\"1px\">", {}},
        {"<img src=a.png width=\"10\" height='0%'>", {}},
        {"<img src=a.png style=\"border:0; DISPLAY : none\">", {}},
        {"<img src=a.png style=\"visibility:hidden\">", {}},
        {"<img src=a.png style=\"opacity:0\">", {}},
        {"<img src=a.png style=\"opacity:0.5; line-height:0; border-width:0\">", {"a.png"}},
        {"<img src=a.png style=\"width:0px;height:40px\">", {}},
        {"<img src=a.png style=\"max-height:0\">", {}},
        {"<div style=\"display:none\"><p><img src=a.png></p></div><img src=b.png>", {"b.png"}},
        {"<span hidden><b>x</span><img src=a.png>", {"a.png"}},
        {"<div hidden>never closed<img src=a.png>", {}},
        {"<!-- <img src=a.png> --><img src=b.png>", {"b.png"}},
        {"<head><title><img src=a.png></title></head><img src=b.png>", {"b.png"}},
        {"<textarea><img src=a.png></textarea><script>'<img src=b.png>'</script>", {}},
        {"<style>.x { display: none }</style><img src=a.png>", {}},
        {"<style>p { color: red }</style><img src=a.png>", {"a.png"}},
        {"<link rel=\"stylesheet\" href=\"s.css\"><img src=a.png>", {}},
        {"<p title=\"<img src=a.png>\">text</p>", {}},
        {"<img alt=\"a > b\" src=\"a.png\">", {"a.png"}}, // the writer takes it too
        {"<p title='x' <img src=a.png>", {}},             // an attribute of p, not a tag
        {"<img src=\"https://example.org/a.png\"><img src=a.png>", {"a.png"}},
        // pushed off the page, or clipped away
        {"<img src=a.png style=\"position:absolute; left:-10000px\">", {}},
        {"<div style=\"position:fixed;top:-200in\"><img src=a.png></div>", {}},
        {"<img src=a.png style=\"position:relative; right:9999px !important\">", {}},
        {"<img src=a.png style=\"margin-left:-9999px\"><p style=\"text-indent:-10000px\">"
         "<img src=b.png></p>",
         {}},
        {"<img src=a.png style=\"left:-10000px\">", {"a.png"}}, // not placed: stays
        {"<img src=a.png style=\"position:absolute; left:-10px\">", {"a.png"}},
        {"<img src=a.png style=\"clip-path: inset(50%)\">", {}},
        {"<img src=a.png style=\"clip-path:inset(0 50% 0 50% round 4px)\">", {}},
        {"<img src=a.png style=\"clip-path:circle(0 at 50% 50%)\">", {}},
        {"<img src=a.png style=\"clip-path:polygon(0 0, 0 0,0  0)\">", {}},
        {"<img src=a.png style=\"clip-path:circle(40%)\">", {"a.png"}},
        {"<img src=a.png style=\"clip-path:inset(0 0 60% 0)\">", {"a.png"}},
        {"<style>.x { clip-path: inset(100%) }</style><img src=a.png>", {}},
        {"<img src=a.png style=\"position&colon;absolute;left:-10000px\">", {}},
        // in svg: a title shows nothing, a style holds tags
        {"<svg><title><img src=a.png></title></svg><svg><style><img src=b.png></style></svg>",
         {"b.png"}},
        {"<image src=a.png>", {"a.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisiblePictures::In(QString::fromUtf8(c.html)), c.shown) << c.html;
}

TEST(InlineFileCheck, UnseenFilesAreThoseTheWriterTakesButTheBodyDoesNotShow) {
    QTemporaryDir dir;
    const auto file = [&dir](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
        return f.fileName();
    };
    const QString shown = file("shown.gif", "GIF89a");
    const QString hidden = file("hidden.png", "\x89PNG\r\n\x1a\n");
    const QString back = file("back.jpg", "\xFF\xD8\xFF\xE0");
    const QString ring = file("ring.mid", QByteArray("MThd\0\0\0\x06", 8));
    const QString key = file("key.png", "-----BEGIN PRIVATE KEY-----");

    const QString html =
        QStringLiteral("<body background=\"%1\"><img src=\"%2\"><img src=\"%3\" width=0>"
                       "<img src=\"%2\" hidden><p title='<img src=\"%2\">'>x</p>"
                       "<bgsound src=\"%4\">")
            .arg(back, shown, hidden, ring);
    const InlineFileCheck check = InlineFileCheck::Of(html);
    EXPECT_TRUE(check.Refused.isEmpty());
    EXPECT_TRUE(check.Question().contains(u'\n' + hidden + u'\n'));
    const QStringList unseen{hidden, shown, back, ring};
    EXPECT_EQ(check.Unseen, unseen);
    EXPECT_EQ(check.Notice(), u"sent inline, not shown in the message: "_qs + unseen.join(u", "));

    EXPECT_TRUE(InlineFileCheck::Of(u"<img src=\"%1\">"_qs.arg(shown)).Unseen.isEmpty());
    const InlineFileCheck refused =
        InlineFileCheck::Of(u"<img src=\"%1\"><img src=\"%2\" hidden>"_qs.arg(key, hidden));
    EXPECT_EQ(refused.Refused, QStringList{key});
    EXPECT_TRUE(refused.RefusalText().endsWith(u":\n" + key));
    EXPECT_TRUE(refused.RefusalText(true).endsWith(u": " + key));
}

// A picture that cannot be read refuses the send before anything else is looked at, named as
// the user wrote it and, where that differs, as the page resolves it.
TEST(InlineFileCheck, APictureThatCannotBeReadIsNamed) {
    QTemporaryDir dir;
    const QString gone = dir.filePath("a b.png");
    const QString escaped = QString(gone).replace(u" "_qs, u"%20"_qs);
    const InlineFileCheck check = InlineFileCheck::Of(
        u"<img src=\"file://localhost%1\"><img src=\"file://server/x.png\">"
        "<img src=\"%2\" hidden><img src=\"file://localhost%1\">"_qs.arg(escaped, gone));
    const QString first = u"file://localhost"_qs + escaped + u" ("_qs + gone + u')';
    EXPECT_EQ(check.Unreadable, (QStringList{first, u"file://server/x.png"_qs, gone}));
    EXPECT_TRUE(check.Refused.isEmpty());
    EXPECT_TRUE(check.Unseen.isEmpty());
    EXPECT_EQ(check.UnreadableText(), u"'"_qs + first + u"', 'file://server/x.png', '"_qs + gone +
                                          u"' "_qs + Mailcore::Tips::GetTip(u"PICTURE_MISSING"_qs));
    EXPECT_EQ(
        InlineFileCheck::Of(u"<base href=\"%1/\"><img src=\"p&eacute;.png\">"_qs.arg(dir.path()))
            .Unreadable,
        QStringList{QStringLiteral("p\u00E9.png (") + dir.path() +
                    QStringLiteral("/p\u00E9.png)")});
}

} // namespace
