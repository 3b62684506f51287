#pragma once

#include "smtp/PictureSource.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// What the local pictures and sounds an HTML body names mean for its send: one that cannot be
// read refuses it, as a missing attachment does; so do files that are not pictures or sounds by
// their content, and so do references to local files that cannot go with it (a link, a style
// sheet): no path of this machine reaches a recipient. Pictures and sounds that do not show in
// the body (hidden pictures, the background picture, the background sound) are told to the user
// first.
class InlineFileCheck {
public:
    QStringList Unreadable;
    QStringList Refused;
    QStringList Local; // checked once none is refused
    QStringList Unseen;

    static InlineFileCheck Of(const QString& html);

    // The unreadable ones quoted, then the text of the key PICTURE_MISSING.
    QString UnreadableText() const;
    // Whether the send stops for Refused or Local.
    bool Refuses() const { return !Refused.isEmpty() || !Local.isEmpty(); }
    // The refused or local files one a line after the text, or on its line separated by commas
    // for the log.
    QString RefusalText(bool oneLine = false) const;
    // The window's question; the sender says yes to send them.
    QString Question() const;
    // The log line's value where nobody is asked.
    QString Notice() const;

private:
    void unseen(const std::optional<Qpx::PictureSource>& source);
};

} // namespace Mailcore
