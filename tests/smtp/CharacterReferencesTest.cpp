// Attribute values decode as a browser decodes them, checked against Python's html.unescape
// (the standard's whole table and its numeric rules) where the two rules agree, and against the
// attribute rule where a legacy name without ";" runs on into a letter, a digit or "=".
#include "smtp/CharacterReferences.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using Qpx::CharacterReferences;

namespace {

QStringList PythonUnescaped(const QStringList& values) {
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start("/usr/bin/python3",
                 {"-c", "import html, json, sys; "
                        "json.dump([html.unescape(v) for v in json.load(sys.stdin)], sys.stdout)"});
    python.write(QJsonDocument(QJsonArray::fromStringList(values)).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        out << v.toString();
    return out;
}

TEST(CharacterReferences, EveryNamedAndNumericReferenceDecodesAsABrowserDecodesIt) {
    QStringList values{"caf&eacute;.png",
                       "caf&eacute.png",
                       "p1&period;png",
                       "&#47;d&#47p.png",
                       "&#x2F&#X2f;",
                       "&#0;&#xD800;&#x110000;&#99999999999;",
                       "&#128;&#x9F;&#150",
                       "&#;&#x;&#xg;",
                       "&amp&lt;&gt",
                       "&NotNestedGreaterGreater;&nGt;&acE;",
                       "&ThickSpace;",
                       "A&amp;B",
                       "&bogus;&",
                       "&&amp;;",
                       "&CounterClockwiseContourIntegral;",
                       "&notin;&not;"};
    for (std::size_t i = 0; i < CharacterReferences::TableSize; ++i)
        values << u'&' + QString::fromLatin1(CharacterReferences::Table[i].name) + u'.';
    const QStringList expected = PythonUnescaped(values);
    ASSERT_EQ(expected.size(), values.size()) << "Python gave no answer";
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(CharacterReferences::InAttribute(values[i]), expected[i])
            << values[i].toStdString();
    EXPECT_EQ(CharacterReferences::TableSize, 2231u);
}

// In an attribute a legacy name without ";" is text when a letter, a digit or "=" follows.
TEST(CharacterReferences, ALegacyNameRunningOnIsTextInAnAttribute) {
    const struct {
        QString value;
        QString decoded;
    } cases[] = {
        {"a.png?x=1&copy=2", "a.png?x=1&copy=2"},
        {"a.png?x=1&copy2", "a.png?x=1&copy2"},
        {"&notit;", "&notit;"},
        {"&copy-2", QStringLiteral("\u00A9-2")},
        {"&copy;2", QStringLiteral("\u00A92")},
        {"&eacute", QStringLiteral("\u00E9")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterReferences::InAttribute(c.value), c.decoded) << c.value.toStdString();
}

} // namespace
