#pragma once

#include "mailcore/services/NamedDateFormats.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Qpx {
class Message;
}

namespace Mailcore {

// Expands the macros of the macros file in a message's subject and content just before it is
// sent: the recipient macros from the message's one recipient, the date and time macros from
// the clock, every other macro by its stored value. The file's line order decides. The file is
// read once, when the expander is made: one expander serves a whole send run.
class MacroExpander {
public:
    using Clock = std::function<QDateTime()>;

    struct Recipient {
        QString DispName;
        QString EmailAddr;
    };

    struct RecipientValues {
        QString FullName;
        QString FirstName;
        QString LastName;
        QString EmailAddress;
        // All empty without a recipient.
        static RecipientValues From(const std::optional<Recipient>& recipient);
    };

    // An empty clock reads the current local time.
    explicit MacroExpander(QString macrosFile, Clock clock = {},
                           NamedDateFormats formats = NamedDateFormats());
    // Only the date and time values, no stored macros (the macros manager's samples).
    explicit MacroExpander(Clock clock, NamedDateFormats formats = NamedDateFormats());

    // Why the macros file was not read (refused or unreadable, naming it), for the send log;
    // empty when it was read or is missing. Without it nothing is expanded, as without a file.
    const QString& Unread() const { return unread_; }

    // The one To recipient; without To the one CC recipient; without To and CC the one BCC
    // recipient; otherwise none.
    static std::optional<Recipient> ChooseRecipient(const QList<Recipient>& to,
                                                    const QList<Recipient>& cc,
                                                    const QList<Recipient>& bcc);

    // Changes only the message's Subject and Content.
    void ReplaceMacros(Qpx::Message& msg) const;

    // An HTML content first loses its CR LF line breaks (HtmlLineBreaks), whatever the file
    // holds.
    void Expand(QString& subject, QString& content, bool html,
                const std::optional<Recipient>& recipient) const;

    // The six date and time macros, and what one of them stands for now; empty for any other
    // name. The macros manager shows these as its samples.
    static bool IsDateTimeMacro(const QString& name);
    QString DateTimeValue(const QString& name) const;

private:
    void load(const QString& macrosFile);

    QStringList lines_;
    QString unread_;
    Clock clock_;
    NamedDateFormats formats_;
};

} // namespace Mailcore
