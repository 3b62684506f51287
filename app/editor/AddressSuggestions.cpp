/*
 * Accept finds the word with GetCurrentWord, so it replaces the same span the suggestions were
 * matched against. Suggestions is Sorted followed by Matching; a caller matching many words can
 * sort once and call Matching alone.
 */
#include "app/editor/AddressSuggestions.h"

#include <algorithm>
#include <cmath>

namespace Tavrel {

namespace {

bool IsDelimiter(QChar c) {
    return c == u' ' || c == u',' || c == u'\n';
}

// The word ends before a space, a comma or a line break; a CR that begins a CR LF pair is the
// line break's, not the word's.
qsizetype WordEnd(const QString& text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && !IsDelimiter(text[end]))
        ++end;
    // Example: "a\r\nb" from 0 stops at the "\n" (2) and steps back to 1, so the word is "a"; end
    // > from keeps the end from moving before the start.
    if (end < text.size() && text[end] == u'\n' && end > from && text[end - 1] == u'\r')
        --end;
    return end;
}

} // namespace

AddressSuggestions::Word AddressSuggestions::GetCurrentWord(const QString& text, qsizetype caret) {
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = caret;
    // Example: "ann, bo" with caret 7 stops at 5, after the space, so the word is "bo" at 5.
    while (start > 0 && !IsDelimiter(text[start - 1]))
        --start;
    return {start, text.mid(start, WordEnd(text, start) - start)};
}

QStringList AddressSuggestions::Suggestions(const QStringList& prompts, const QString& word) {
    return Matching(Sorted(prompts), word);
}

QStringList AddressSuggestions::Sorted(QStringList prompts) {
    std::stable_sort(prompts.begin(), prompts.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return prompts;
}

QStringList AddressSuggestions::Matching(const QStringList& sorted, const QString& word) {
    // An empty word keeps every prompt.
    if (word.isEmpty())
        return sorted;
    QStringList found;
    for (const QString& prompt : sorted)
        if (prompt.contains(word, Qt::CaseSensitive))
            found << prompt;
    return found;
}

QString AddressSuggestions::LineBeforeCaret(const QString& text, qsizetype caret) {
    const QString before = text.left(caret);
    return before.mid(before.lastIndexOf(u'\n') + 1);
}

TwipRect AddressSuggestions::Placement(const TwipRect& box, double offset) {
    // Both operands rounded first, a half to the even neighbour.
    const double divisor = std::nearbyint(box.Width - 500);
    // Example: box width 3000 and offset 3200 give divisor 2500 and shift 700; a box 500 twips
    // wide or narrower gives no shift.
    const double shift = divisor > 0 ? std::fmod(std::nearbyint(offset), divisor) : 0;
    TwipRect list{box.Left + shift, box.Bottom(), ListWidth, ListHeight};
    if (list.Width > box.Width) {
        list.Width = box.Width;
        list.Left = box.Left;
    }
    // Example: box left 0, width 6000, offset 3000: the list at 3000 would end at 7600, so it
    // moves to 1400.
    if (list.Right() > box.Right())
        list.Left = box.Right() - list.Width;
    return list;
}

int AddressSuggestions::Walk(int selected, int count, bool up) {
    if (count <= 0)
        return -1;
    if (up)
        return selected <= 0 ? count - 1 : selected - 1;
    // Example with count 3: Down from 2 or from -1 gives 0; Up from 0 or -1 gives 2.
    return selected < 0 || selected >= count - 1 ? 0 : selected + 1;
}

AddressSuggestions::Accepted AddressSuggestions::Accept(const QString& text, qsizetype caret,
                                                        const QString& entry) {
    const Word word = GetCurrentWord(text, caret);
    QString result;
    if (word.text.isEmpty()) {
        caret = std::clamp<qsizetype>(caret, 0, text.size());
        result = text.left(caret) + entry + text.mid(caret);
    } else {
        result = text.left(word.start) + entry + text.mid(word.start + word.text.size());
    }
    // An empty word begins at the clamped caret, so both cases count from word.start. Example:
    // "ann, bo", caret 7, entry "bob@x" gives "ann, bob@x" with caret min(11, 10) = 10.
    return {result, std::min<qsizetype>(word.start + entry.size() + 1, result.size())};
}

} // namespace Tavrel
