#pragma once

#include <QString>

namespace Tavrel {

class HtmlEditor;

// HTML into the rich body at its caret, in place of the selection, and the focus to the body.
class RichInsert {
public:
    static constexpr int MaxTries = 3;

    // Inserts html and tries again, up to MaxTries in all, while the document stays as it was
    // (an editor that was not ready yet); an empty text is tried once. True when the document
    // changed.
    static bool Html(HtmlEditor& editor, const QString& html);
    // The horizontal line, with the same tries.
    static bool Line(HtmlEditor& editor);
};

} // namespace Tavrel
