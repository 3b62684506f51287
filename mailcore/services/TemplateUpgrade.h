#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Mailcore {

// Converts template heads written by older versions, once per data folder: a sender that is no
// acceptable entry gets the template account's address, and plain subjects become Base64 of
// their UTF-8 bytes. Whether a conversion ran belongs to the heads, not to the settings: the
// templates folder's record "upgrades.dll" says so, and a flag "Yes" in [Other] of the options
// file (a folder taken over from an older version) is copied into the record at the next start,
// so settings imported later never convert a head twice. Before a head is rewritten, the record
// gets a line with the value it is about to receive; a head whose value equals its recorded one
// is done. So a killed upgrade resumes where it stopped.
class TemplateUpgrade {
public:
    TemplateUpgrade(QString templatesPath, QString optionsFile);

    // False when a file could not be written, or the record could not be read (unread then says
    // why, naming it, and no head is touched); what was converted stays converted. Options that
    // cannot be read leave an unfinished conversion for a later start: they may hold its flag.
    bool UpgradeTemplates(QString* unread = nullptr) const;

    // True while a conversion is neither flagged done nor recorded finished: the heads are (at
    // least partly) in an older version's form.
    bool Pending() const;

    static constexpr const char* RecordFile = "upgrades.dll";
    // The flags in [Other] of the options file: the sender and the subject conversion.
    static constexpr const char* SenderFlag = "Upgraded";
    static constexpr const char* SubjectFlag = "UpgradedV50";

private:
    // The new value of a head's key, or nothing to leave the head as it is.
    using Convert = std::function<std::optional<QString>(const QString& head)>;
    bool Run(const QString& flag, const QString& key, const Convert& convert,
             QString& unread) const;

    QString templatesPath_;
    QString optionsFile_;
};

} // namespace Mailcore
