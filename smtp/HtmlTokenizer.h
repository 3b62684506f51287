#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace Qpx {

// Splits HTML as a browser does into start and end tags with their attributes (a quoted value
// may hold ">"), comments and declarations, and text. The content of an element whose text is
// no markup (script, style, textarea, title, xmp, iframe, noembed, noframes; plaintext runs to
// the end) comes as one text token. Every rule that reads a body's markup reads it through
// this, so they agree on what is a tag and what is text.
class HtmlTokenizer {
public:
    enum class Kind { Text, StartTag, EndTag, Comment };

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

        // The first attribute of the name, in any case, the one browsers use; null when there is
        // none.
        const Attribute* Find(QStringView attribute) const;
        bool Is(Kind k, QStringView tag) const { return kind == k && name == tag; }
    };

    explicit HtmlTokenizer(const QString& html) : html_(html) {}
    std::optional<Token> Next();

private:
    std::optional<Token> markup(qsizetype at) const;
    qsizetype tagEnd(qsizetype at, Token* token) const;
    qsizetype rawTextEnd(qsizetype from) const;

    const QString& html_;
    qsizetype at_ = 0;
    QString rawText_; // the element whose text comes next
};

} // namespace Qpx
