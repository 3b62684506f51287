#pragma once

#include <QString>

namespace Tavrel {

class HtmlEditor;

// The rich body's default font: the formatting bar's font name and point size.
class DefaultFont {
public:
    // The HTML size "1" to "7" of a point size of the size list; "" for any other text.
    static QString HtmlSize(const QString& points);
    // A font name as a CSS family: quoted, without the characters a CSS string would need
    // escaped.
    static QString CssFamily(const QString& name);
    // Gives the whole body the font, its text and the body element alike. The selection is put
    // back afterwards, so a key press that follows types at the caret instead of replacing the
    // body.
    static void Apply(HtmlEditor& editor, const QString& name, const QString& points);
};

} // namespace Tavrel
