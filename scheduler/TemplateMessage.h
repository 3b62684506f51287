#pragma once

#include "mailcore/sending/AttachmentStep.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateReader.h"
#include "scheduler/Clock.h"
#include "scheduler/PackedFolder.h"
#include "smtp/Message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tavrels {

// A queued template turned into its outgoing message, with what the run needs afterwards.
struct TemplateMessage {
    Qpx::Message Msg;
    QString Subject; // before macros, for each one-by-one mail
    QString Content;
    QList<PackedFolder> Folders; // the attached folders as packed
    // An attachment that is gone or a folder that could not be packed; nothing is sent.
    std::optional<Mailcore::AttachmentStep::Failure> Failed;

    // Builds the message from the template's head and content as read together, writing each
    // part to the log as it is set, from "Account: " to "Content: ". accountLine is the account
    // the message goes out through; its read-receipt receiver is used.
    static TemplateMessage BuildTemplateMessage(const Mailcore::TemplateReader::Stored& stored,
                                                const QString& zipsPath, const QString& accountLine,
                                                const Mailcore::SendLog& log, const Clock& clock);

    // A To, CC or BCC text as contacts: one final "," dropped, pieces split at "," and
    // trimmed; a text without "," is taken as it stands.
    static void FillList(Qpx::Contacts& list, const QString& text);
};

} // namespace Tavrels
