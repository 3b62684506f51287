#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace Qpx {

// Splits HTML as a browser's tokenizer does into start and end tags with their attributes,
// comments and declarations, and text: its comment, tag, attribute and script states, with
// names compared in ASCII case only. The content of an element whose text is no markup (script,
// style, textarea, title, xmp, iframe, noembed, noframes; plaintext runs to the end) comes as
// one text token. A tag a browser makes no element of comes as Dropped: one cut off by the end
// of the text, and, as its tree builder ignores them, those inside a select other than its own
// and those in a frameset other than its frames. Inside svg and math the tags are foreign, their
// content markup (a style or title there holds tags), until a tag that leaves them; an image
// start tag is an img, as the tree builder makes it. Every rule that reads a body's markup reads
// it through this, so they agree on what is a tag and what is text.
class HtmlTokenizer {
public:
    enum class Kind { Text, StartTag, EndTag, Comment, Dropped };

    struct Attribute {
        // Views into the HTML, valid while it lives unchanged.
        QStringView name;     // as written
        QStringView value;    // as written, references not decoded
        qsizetype start = -1; // the value with its quotes; -1 for an attribute without value
        qsizetype length = 0;
    };

    struct Token {
        Kind kind = Kind::Text;
        QString name; // a tag's, in lower case
        QList<Attribute> attributes;
        qsizetype start = 0;
        qsizetype length = 0;
        bool selfClosing = false; // ends in "/>"
        bool foreign = false;     // an SVG or MathML element's, which loads nothing of HTML's

        // The first attribute of the name in ASCII case, the one browsers use (a browser drops
        // the later ones); null when there is none.
        const Attribute* Find(QStringView attribute) const;
        bool Is(Kind k, QStringView tag) const { return kind == k && name == tag; }
    };

    explicit HtmlTokenizer(const QString& html) : html_(html) {}
    std::optional<Token> Next();

private:
    std::optional<Token> markup(qsizetype at) const;
    qsizetype commentEnd(qsizetype at) const;
    bool readTag(qsizetype at, Token* token) const;
    qsizetype rawTextEnd(qsizetype from) const;
    qsizetype scriptEnd(qsizetype from) const;
    void build(Token& token);
    bool buildForeign(Token& token);
    void openHtml(Token& token);
    bool inForeignContent() const;

    const QString& html_;
    qsizetype at_ = 0;
    QString rawText_; // the element whose text comes next
    // What the browser's tree builder has made of the tags so far.
    bool inSelect_ = false;
    bool inFrameset_ = false;
    bool framesetOk_ = true; // a frameset would still take the body's place
    int tables_ = 0;         // open tables
    enum class Space { Html, Svg, Math };
    enum class Point { None, Html, MathText }; // where start tags are read as HTML's
    struct Open {
        QString name;
        Space space;
        Point point;
    };
    static Point PointOf(const Token& tag, bool svg);
    QList<Open> foreign_; // the open elements from the outermost svg or math on
};

} // namespace Qpx
