#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Mailcore {

// The character sets a message can be sent in, from the platform's list: the captions of the
// visible list and the Encoding menu, and the hidden list that maps each caption back to its
// charset name ("name | caption").
class CharsetList {
public:
    struct Entry {
        QString Name;
        QString Caption;
    };

    // What GetCharsetName finds: the caption, and the hidden list's selected entry afterwards
    // (-1 when the list is not touched).
    struct Lookup {
        QString Caption;
        int Selected = -1;
    };

    // The platform's list text: entries "name | caption" joined by " || "; entries whose first
    // character is "_" are the platform's own and are left out.
    explicit CharsetList(const QString& listText);
    // The list of the foundation's GenFuns.GetCharsetList.
    static CharsetList FromPlatform();

    const QList<Entry>& Entries() const { return entries_; }
    // The visible list and the Encoding menu's items 1 to n, in list order.
    QStringList Captions() const;
    // The hidden list: "name | caption" per entry, in the same order.
    QStringList HiddenEntries() const;

    // The caption of the charset named by the encoding option, compared with case; "Unicode
    // (UTF-8)" for an empty option. No match gives an empty caption and the last entry selected.
    Lookup GetCharsetName(const QString& encodingOption) const;

    // The menu position (0 for the first caption) that carries the radio mark for a caption:
    // the last item with that caption; -1 for none or an empty caption.
    int RadioPosition(const QString& caption) const;

private:
    QList<Entry> entries_;
};

} // namespace Mailcore
