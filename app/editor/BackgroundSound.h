#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Tavrel {

class HtmlEditor;

// The background sound of a rich body: one BGSOUND element in the document text.
class BackgroundSound {
public:
    // The text without its first BGSOUND element (up to and including its ">").
    static QString RemoveFirst(const QString& html);
    // The text with the sound in place of the "</body>" tag (or appended), any earlier sound
    // removed. None when the count cannot be written (outside the 16-bit range); the text is
    // then left as it was.
    static std::optional<QString> Insert(const QString& html, const QString& soundPath,
                                         double count);
    // The loop count as written: rounded half to even, 0 as "infinite".
    static std::optional<QString> LoopText(double count);

    // The same on the editor's document once it has answered, then applied; false at once when
    // the count was refused.
    static bool Apply(HtmlEditor& editor, const QString& soundPath, double count,
                      std::function<void()> applied = {});
    // Removes the editor's first background sound, reloading the document only when it had
    // one; then removed.
    static void Remove(HtmlEditor& editor, std::function<void()> removed = {});
};

} // namespace Tavrel
