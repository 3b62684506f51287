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
    // A row that stops the send before anything goes to the server.
    struct Failure {
        QString path;         // the row's, or what inside its folder could not be packed
        bool missing = false; // gone or unreadable; else a folder that could not be packed

        // The message key of its text, quoted path first.
        const char* TipKey() const { return missing ? "ATTACH_MISSING" : "ZIP_FAILED"; }
        QString Text() const;
    };

    // The first row that failed; nothing when all went well. A message must not go out
    // without an attachment the user chose, so a row that no longer exists fails too.
    static std::optional<Failure> Attach(Qpx::Message& msg, const QStringList& paths,
                                         const ZipsFolder& zips, const SendLog& log);
};

} // namespace Mailcore
