#pragma once

#include <QString>

namespace Tavrel {

class HtmlEditor;

// The rich body's default font: the formatting bar's font name and point size.
class DefaultFont {
public:
    // The HTML size "1" to "7" of a point size of the size list; "" for any other text.
    static QString HtmlSize(const QString& points);
    // Gives the whole body the font. The selection is put back afterwards, so a key press that
    // follows types at the caret instead of replacing the body.
    static void Apply(HtmlEditor& editor, const QString& name, const QString& points);
};

} // namespace Tavrel
