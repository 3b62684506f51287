#pragma once

#include "app/TwipRect.h"

#include <QString>
#include <QStringList>

namespace Tavrel {

// The rules of the recipient boxes' address suggestions, apart from any widget. Positions in a
// text count from 0; a line break is "\n" or "\r\n".
class AddressSuggestions {
public:
    // The suggestion list's designed size, in twips.
    static constexpr double ListWidth = 4600;
    static constexpr double ListHeight = 1800;

    struct Word {
        qsizetype start = 0; // where the word begins
        QString text;
    };

    // The word at the caret: from after the last space, comma or line break before the caret
    // up to the next one, which may lie beyond the caret.
    static Word GetCurrentWord(const QString& text, qsizetype caret);

    // Every prompt that holds the word, with case; sorted without regard to case.
    static QStringList Suggestions(const QStringList& prompts, const QString& word);
    // The prompts sorted as the suggestions are, once for many words.
    static QStringList Sorted(QStringList prompts);
    // The prompts of a sorted list that hold the word, in its order.
    static QStringList Matching(const QStringList& sorted, const QString& word);

    // The text of the caret's line before the caret.
    static QString LineBeforeCaret(const QString& text, qsizetype caret);

    // The list's place under the box for a caret that many twips right of the box's left edge:
    // the offset wraps at the box's width less 500, the list never wider than the box and
    // never past its right edge.
    static TwipRect Placement(const TwipRect& box, double offset);

    // The entry Up or Down selects, wrapping at either end; -1 for an empty list.
    static int Walk(int selected, int count, bool up);

    struct Accepted {
        QString text;
        qsizetype caret = 0;
    };
    // The box after the entry replaced the word at the caret, or was inserted there when the
    // word is empty. The caret ends one character past the entry (after a comma that follows
    // it), at most at the text's end.
    static Accepted Accept(const QString& text, qsizetype caret, const QString& entry);
};

} // namespace Tavrel
