#pragma once

#include "mailcore/services/TemplateReader.h"

#include <QString>

#include <optional>

namespace Mailcore {

// Whether a stored template can be scheduled or sent: its sender and reply receiver, when
// given, and every recipient entry of To, CC and BCC pass the address check.
class TemplateAddressCheck {
public:
    explicit TemplateAddressCheck(QString templatesPath);

    // False without a head file and when the three recipient keys are all empty.
    bool CheckTemplateAddrs(const QString& templateName) const;
    // The same for a template read before: what is checked is what goes out.
    static bool CheckStored(const TemplateReader::Stored& stored);
    // The first entry the check refuses, empty when there is no recipient at all; nothing
    // when the template passes.
    static std::optional<QString> Refused(const TemplateReader::Stored& stored);

    // To, CC and BCC trimmed and joined with ", " as the check splits them.
    static QString RecipientList(const QString& to, const QString& cc, const QString& bcc);

private:
    QString path_;
};

} // namespace Mailcore
