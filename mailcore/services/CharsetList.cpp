/*
 * Parses the platform's charset list text into name and caption entries, then answers caption,
 * hidden-line and menu-position lookups over them. All lookups follow the list's order.
 */
#include "mailcore/services/CharsetList.h"

#include "foundation/GenFuns.h"

namespace Mailcore {

namespace {

constexpr QLatin1StringView Separator(" | ");

} // namespace

CharsetList::CharsetList(const QString& listText) {
    if (listText.isEmpty())
        return;
    // An entry without " | " is dropped. The caption is everything after the first separator, so a
    // caption may itself contain " | ".
    for (const QString& entry : listText.split(QLatin1StringView(" || "))) {
        const qsizetype at = entry.indexOf(Separator);
        if (entry.startsWith(u'_') || at < 0)
            continue;
        entries_ << Entry{entry.left(at), entry.mid(at + Separator.size())};
    }
}

CharsetList CharsetList::FromPlatform() {
    return CharsetList(Fundal::GenFuns().GetCharsetList());
}

QStringList CharsetList::Captions() const {
    QStringList captions;
    for (const Entry& entry : entries_)
        captions << entry.Caption;
    return captions;
}

QStringList CharsetList::HiddenEntries() const {
    QStringList hidden;
    for (const Entry& entry : entries_)
        hidden << entry.Name + Separator + entry.Caption;
    return hidden;
}

CharsetList::Lookup CharsetList::GetCharsetName(const QString& encodingOption) const {
    // For an empty option the caption is fixed and Selected is -1, so the hidden list is not
    // touched.
    if (encodingOption.isEmpty())
        return {QStringLiteral("Unicode (UTF-8)"), -1};
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].Name == encodingOption)
            return {entries_[i].Caption, i};
    }
    // Selected is the last index when nothing matches, which is -1 for an empty list.
    return {QString(), int(entries_.size()) - 1};
}

int CharsetList::RadioPosition(const QString& caption) const {
    // lastIndexOf places the radio mark on the last of duplicate captions.
    return caption.isEmpty() ? -1 : int(Captions().lastIndexOf(caption));
}

} // namespace Mailcore
