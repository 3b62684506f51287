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
    // body. The page takes time in the square of the body's size to give its text a font, so a
    // body of htmlSize past a limit gets the font on the body element only, which every new
    // line and every text without a font of its own shows.
    static void Apply(HtmlEditor& editor, const QString& name, const QString& points,
                      qsizetype htmlSize = 0);
};

} // namespace Tavrel
