#pragma once

#include <QString>

#include <optional>

namespace Tavrel {

// The signature a new message starts with: the default signature's text when adding it is on.
class DefaultSignature {
public:
    struct Text {
        QString Body;
        bool Html = false; // from a linked file whose name ends in .htm or .html, any case
    };

    // autoAdd: [Signature] "AutoAdd", off only as "False"; name: "Default" as stored. The text
    // comes from the signature's content file, else from the file its list line links.
    static std::optional<Text> Find(const QString& autoAdd, const QString& name,
                                    const QString& signsPath, const QString& signsFile);

    // The signature's text (CR LF line ends) as a new body starts with it: a line of its own
    // to type on at the start, and an empty line between that and the signature.
    static QString BelowTyping(const QString& text);
};

} // namespace Tavrel
