/*
 * Splits a recipient box text into entries and takes one entry apart. QuotedEnd is the shared
 * scanner for a double-quoted name, so Separated, AddressOpen and Unquoted all skip commas and "<"
 * inside quotes in the same way.
 */
#include "mailcore/recipients/RecipientEntry.h"

#include "mailcore/sending/SpaceTrim.h"

namespace Mailcore {

namespace {

// The text trimmed, one trailing comma removed; not trimmed again after that.
QStringView WithoutTrailingComma(QStringView text) {
    const QStringView s = SpaceTrim::Trim(text);
    return s.endsWith(u',') ? s.chopped(1) : s;
}

} // namespace

QList<QStringView> RecipientEntry::Separated(QStringView text) {
    QList<QStringView> pieces;
    qsizetype start = 0;
    bool entryBegins = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Blanks after a comma are skipped so that a quote after them still opens a name.
        if (entryBegins && c == u' ')
            continue;
        if (entryBegins && c == u'"') {
            // A name in quotes may hold commas; a quote that never closes is plain text.
            const qsizetype end = QuotedEnd(text, i);
            // Setting i to the closing quote makes ++i resume after it; c is still the opening
            // quote, so entryBegins turns false.
            i = end < 0 ? i : end - 1;
        }
        entryBegins = c == u',';
        if (entryBegins) {
            pieces << text.sliced(start, i - start);
            start = i + 1;
        }
    }
    // The last piece, which is empty when the text ends with a comma.
    pieces << text.sliced(start);
    return pieces;
}

void RecipientEntry::Entries(QStringView text, const std::function<bool(QStringView)>& visit) {
    const QStringView s = WithoutTrailingComma(text);
    if (s.isEmpty())
        return;
    const QList<QStringView> pieces = Separated(s);
    if (pieces.size() == 1) { // a lone entry is not trimmed again
        visit(s);
        return;
    }
    for (const QStringView piece : pieces) {
        if (!visit(SpaceTrim::Trim(piece)))
            return;
    }
}

qsizetype RecipientEntry::AddressOpen(QStringView entry) {
    qsizetype from = 0;
    while (from < entry.size() && entry[from] == u' ')
        ++from;
    const qsizetype nameEnd =
        from < entry.size() && entry[from] == u'"' ? QuotedEnd(entry, from) : -1;
    // Searching from the end of the quoted name skips any "<" inside it; nameEnd is -1 when there
    // is no quote or it never closes, so the search then starts at 0.
    return entry.indexOf(u'<', qMax<qsizetype>(nameEnd, 0));
}

QStringView RecipientEntry::Address(QStringView entry) {
    const qsizetype open = AddressOpen(entry);
    if (open < 0)
        return entry;
    const QStringView address = entry.sliced(open + 1);
    return address.endsWith(u'>') ? address.chopped(1) : address;
}

qsizetype RecipientEntry::QuotedEnd(QStringView text, qsizetype from) {
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        // A backslash escapes the next character, so an escaped quote does not close the name.
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u'"')
            return i + 1;
    }
    return -1;
}

QString RecipientEntry::Unquoted(QStringView name) {
    // Only a name whose closing quote is its last character is unwrapped; "\"A\" B" comes back as
    // it stands.
    if (!name.startsWith(u'"') || QuotedEnd(name, 0) != name.size())
        return name.toString();
    QString inner;
    inner.reserve(name.size() - 2);
    for (qsizetype i = 1; i + 1 < name.size(); ++i)
        inner += name[i] == u'\\' ? name[++i] : name[i];
    return inner;
}

} // namespace Mailcore
