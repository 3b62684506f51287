#pragma once

#include <QString>

namespace Mailcore {

// Converts template heads written by older versions, once per data folder: a sender that is no
// acceptable entry gets the template account's address, and plain subjects become Base64 of
// their UTF-8 bytes. Each conversion's flag in [Other] of the options file is written and read
// back before it runs, so a conversion never runs twice over the same heads.
class TemplateUpgrade {
public:
    TemplateUpgrade(QString templatesPath, QString optionsFile);

    void UpgradeTemplates() const;

private:
    // Sets the flag; True when it was not set before and now reads back as set.
    bool Claim(const QString& flag) const;
    void UpgradeSenders() const;
    void UpgradeSubjects() const;

    QString templatesPath_;
    QString optionsFile_;
};

} // namespace Mailcore
