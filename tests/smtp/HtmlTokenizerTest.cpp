// The tags the tokenizer finds are the elements a browser makes, as html5lib (a parser that
// follows the HTML standard) finds them: the pictures, sounds and backgrounds a body loads.
#include "smtp/HtmlTokenizer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using Qpx::HtmlTokenizer;

namespace {

// The values a body loads, by the tags the tokenizer finds, as html_loads.py lists them.
QJsonObject loads(const QString& html) {
    QStringList img, bgsound, background;
    HtmlTokenizer tokens(html);
    while (const std::optional<HtmlTokenizer::Token> token = tokens.Next()) {
        if (token->kind != HtmlTokenizer::Kind::StartTag || token->foreign)
            continue;
        if (token->name == u"img" || token->name == u"bgsound")
            if (const HtmlTokenizer::Attribute* src = token->Find(u"src"))
                (token->name == u"img" ? img : bgsound) << src->value.toString();
        if (const HtmlTokenizer::Attribute* value = token->Find(u"background"))
            background << value->value.toString();
    }
    for (QStringList* list : {&img, &bgsound, &background})
        list->sort();
    return {{"img", QJsonArray::fromStringList(img)},
            {"bgsound", QJsonArray::fromStringList(bgsound)},
            {"background", QJsonArray::fromStringList(background)}};
}

QJsonArray html5libLoads(const QStringList& htmls) {
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start("/usr/bin/python3", {CORVIMO_TEST_DATA_DIR "/html_loads.py"});
    python.write(QJsonDocument(QJsonArray::fromStringList(htmls)).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace

TEST(HtmlTokenizer, FindsTheElementsABrowserMakes) {
    const QStringList cases{
        // comments end as a browser ends them, and run to the end when they never do
        "<!--><img src=a.png>-->",
        "<!---><img src=a.png>-->",
        "<!----><img src=a.png>",
        "<!-- x --!><img src=a.png>",
        "<!-- --!-><img src=b.png> --><img src=a.png>",
        "<!-- <img src=b.png> -- > <img src=c.png> --><img src=a.png>",
        "<!-- never closed <img src=b.png>",
        "<!doctype html><img src=a.png>",
        "<?php x ><img src=a.png>",
        "<!x <img src=b.png>><img src=a.png>",
        // "</" and no name: a comment up to the next ">", or nothing
        "</ <img src=b.png><img src=a.png>",
        "</3 x=\"<img src=b.png>\"><img src=a.png>",
        "</><img src=a.png>",
        "< img src=b.png>",
        // a tag the text cuts off is none
        "<img src=a.png",
        "<img src=\"a.png",
        "<img src=a.png alt=",
        "<p><img src=a.png /",
        // attribute names in ASCII case only; the first of a name counts
        "<IMG SRC=a.png>",
        QStringLiteral("<img \u017Frc=b.png>"),
        QStringLiteral("<body bac\u212Aground=b.png><table BACKGROUND=a.png>"),
        "<img src=a.png src=b.png>",
        "<img/src=a.png><img alt=\"x\"src=c.png><img =src=b.png>",
        "<img src = a.png><img src=><img src>",
        // a script's escaped and double-escaped text
        "<script><!--<script></script><img src=b.png></script>--></script><img src=a.png>",
        "<script><!--<script>--><img src=b.png></script><img src=a.png>",
        "<script><!--</script><img src=a.png>",
        "<script><!--<scripts></script><img src=a.png>",
        "<script><!--<script x></script>--></script><img src=a.png>",
        "<script><!--<script></script>--!><img src=b.png></script><img src=a.png>",
        "<script><!-- -- > <img src=b.png></script><img src=a.png>",
        "<SCRIPT>x</SCRIPT ><img src=a.png>",
        QStringLiteral("<script></script\u212A><img src=b.png></script><img src=a.png>"),
        QStringLiteral("<style></\u017Ftyle><img src=b.png></style><img src=a.png>"),
        "<title></titlex><img src=b.png></title/><img src=a.png>",
        // only a select's own tags count inside it
        "<select><img src=b.png><option><img src=c.png></select><img src=a.png>",
        "<select><bgsound src=s.wav><table background=t.png></select>",
        "<select><textarea></select><img src=b.png></textarea><img src=a.png>",
        "<select><xmp></select><img src=a.png></xmp>",
        "<select><select><img src=a.png>",
        "<table><tr><td><select><td background=t.png><img src=a.png>",
        // in a frameset only frames count; a frameset counts only before anything of a body
        "<frameset><frame src=f.html><img src=b.png><body background=t.png></frameset>",
        "<frameset><noframes><img src=b.png></noframes></frameset><bgsound src=s.wav>",
        "<title>t</title><frameset><img src=b.png>",
        "<p>text<frameset><img src=a.png>",
        "<body><frameset><img src=a.png>",
        "<img src=a.png><frameset><img src=b.png>",
        "<bgsound src=s.wav><frameset><img src=b.png>",
        "<input type=HIDDEN><frameset><img src=b.png>",
        "<input><frameset><img src=a.png>",
        // svg and math: their style, title and script hold tags; a tag of HTML's leaves them
        "<svg><style><img src=a.png></style></svg>",
        "<svg><title><img src=a.png></title><image src=b.png background=c.png></svg><image "
        "src=d.png>",
        "<svg><desc><style><img src=b.png></style></desc><script><img src=a.png></script></svg>",
        "<svg><foreignObject><div><title><img src=b.png></title></div></foreignObject>"
        "<title><img src=a.png></title></svg><title><img src=c.png></title>",
        "<div><svg><g></div><style><img src=b.png></style><img src=a.png>",
        "<svg></body><style><img src=a.png></style>",
        "<svg/><style><img src=b.png></style><img src=a.png>",
        "<svg><g/><style><img src=a.png></style>",
        "<svg><![CDATA[<img src=b.png>]]><p><img src=a.png>",
        "<![CDATA[<img src=b.png>]]><img src=a.png>",
        "<svg><font color=red><style><img src=b.png></style></svg><img src=a.png>",
        "<svg><font><style><img src=a.png></style></font></svg>",
        "<svg><p></p><style><img src=b.png></style></svg><img src=a.png>",
        "<svg></p><style><img src=b.png></style>",
        "<math><mi><style><img src=b.png></style></mi><style><img src=a.png></style></math>",
        "<math><annotation-xml encoding=TEXT/HTML><xmp><img src=b.png></xmp></annotation-xml>"
        "<annotation-xml><style><img src=a.png></style></annotation-xml></math>",
        "<svg><bgsound src=s.wav><base href=x><table background=t.png>",
        "<svg><select><img src=a.png></select></svg>",
        "<select><svg><style><img src=a.png></style></select>",
        "<image src=a.png><IMAGE SRC=b.png>",
        "<select><image src=b.png></select>",
    };
    const QJsonArray expected = html5libLoads(cases);
    ASSERT_EQ(expected.size(), cases.size()) << "html5lib gave no answer";
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(QJsonDocument(loads(cases[i])).toJson(QJsonDocument::Compact),
                  QJsonDocument(expected[i].toObject()).toJson(QJsonDocument::Compact))
            << cases[i].toStdString();
}
