#pragma once

#include <QString>
#include <QStringList>

namespace Mailcore {

// What the local files an HTML body names mean for its send: those that are not pictures or
// sounds by their content refuse it; pictures and sounds that do not show in the body (hidden
// pictures, the background picture, the background sound) are told to the user first.
class InlineFileCheck {
public:
    QStringList Refused;
    QStringList Unseen;

    static InlineFileCheck Of(const QString& html);

    // The files one a line after the text, or on its line separated by commas for the log.
    QString RefusalText(bool oneLine = false) const;
    // The window's question; the sender says yes to send them.
    QString Question() const;
    // The log line's value where nobody is asked.
    QString Notice() const;

private:
    void unseen(const QString& path);
};

} // namespace Mailcore
