#pragma once

#include "mailcore/sending/SendLog.h"
#include "mailcore/sending/ZipsFolder.h"

#include <QStringList>

#include <optional>

namespace Qpx {
class Message;
}

namespace Mailcore {

// Turns the attachment rows into the message's attachments: a file as it is, a folder as a
// ZIP archive in the zips folder, whose earlier archives are deleted first.
class AttachmentStep {
public:
    // The folder that could not be archived, which ends the run; nothing when all went well.
    // Rows that no longer exist are dropped without a word.
    static std::optional<QString> Attach(Qpx::Message& msg, const QStringList& paths,
                                         const ZipsFolder& zips, const SendLog& log);
};

} // namespace Mailcore
