#pragma once

#include "mailcore/sending/MessageFields.h"
#include "mailcore/sending/SendHost.h"
#include "mailcore/sending/SendSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// The checks a send runs before it logs anything, in their fixed order; the first failure
// stops the run with its message and its follow-up.
class SendChecks {
public:
    struct Failure {
        QString Key;
        std::optional<QString> Value; // quoted before the key's text when present
        SendHost::Style Style = SendHost::Style::Information;
        std::optional<SendHost::OptionsTab> Options;
        std::optional<SendHost::Field> Focus;
        // Said before the key's text: what went wrong, naming the file.
        QString Reason = {};

        // "'value' text", or the key's text alone; after the reason, when there is one.
        QString Text() const;
    };

    static std::optional<Failure> Check(const MessageFields& fields, const SendSettings& settings);

    // The first entry of a To, CC or BCC text that the address check refuses; nothing when
    // the text passes. "," is the only separator; one trailing comma is ignored.
    static std::optional<QString> FailingEntry(const QString& text);
};

} // namespace Mailcore
