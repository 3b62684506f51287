#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

namespace Mailcore {

// One entry of a To, CC or BCC box: a bare address, or a name, a blank and the address in
// angle brackets.
class RecipientEntry {
public:
    // Visits the entries of a To, CC or BCC text in the order typed, each as the contact rule
    // takes it, while visit gives true. No list of them is made: a text may hold a hundred
    // thousand. "," separates, one trailing comma is ignored, a lone entry is not trimmed
    // again; a comma inside a name in double quotes at the start of an entry does not separate.
    static void Entries(QStringView text, const std::function<bool(QStringView)>& visit);
    // The text cut at every comma that separates entries, the pieces untrimmed: a comma inside a
    // name in double quotes at the start of an entry does not separate.
    static QList<QStringView> Separated(QStringView text);
    // Where the "<" that opens the address stands: the first after a name in double quotes
    // at the start of the entry, which may hold "<" itself; -1 when there is none.
    static qsizetype AddressOpen(QStringView entry);
    // The address: from the "<" that opens it to a closing ">" at the end, without both; the
    // whole entry when it holds no such "<".
    static QStringView Address(QStringView entry);
    // A display name wholly in double quotes without them, "\\x" read as x; any other name as
    // it stands.
    static QString Unquoted(QStringView name);
    // Where a name in double quotes at from ends: the position after its closing quote; -1 when
    // text holds no closing quote.
    static qsizetype QuotedEnd(QStringView text, qsizetype from);
};

} // namespace Mailcore
