#pragma once

#include <QString>

#include <functional>

namespace Tavrel {

class HtmlEditor;

// HTML into the rich body at its caret, in place of the selection, and the focus to the body.
class RichInsert {
public:
    static constexpr int MaxTries = 3;

    using Done = std::function<void(bool changed)>;

    // Inserts html and tries again, up to MaxTries in all, while the document stays as it was
    // (an editor that was not ready yet); an empty text is tried once. done tells whether the
    // document changed.
    static void Html(HtmlEditor& editor, const QString& html, Done done);
    // The horizontal line, with the same tries.
    static void Line(HtmlEditor& editor, Done done);

private:
    static void Try(HtmlEditor& editor, const QString& html, int tries, Done done);
};

} // namespace Tavrel
