#pragma once

#include "mailcore/services/TemplateData.h"
#include "platform/ini/IniDocument.h"

#include <QString>

#include <optional>

namespace Mailcore {

// Reads a template's head file (head_<name>.dll, section "Head") and content file
// (content_<name>.dll) from the templates folder into a TemplateData.
class TemplateReader {
public:
    explicit TemplateReader(QString templatesPath);

    // The template's files, named as the list spells the name (TemplateName::Resolve); the
    // empty text for a name that is not safe as a file name.
    QString HeadFile(const QString& templateName) const;
    QString ContentFile(const QString& templateName) const;

    // A template's files as stored, read together: a change cut short is completed (or
    // undone) first, and one going on in another process ends before they are read.
    struct Stored {
        Platform::IniDocument Head;
        QString Content;
        bool ContentMissing = false; // read as empty
        // A key of the head's section "Head"; the empty text when it is missing.
        QString Value(const QString& key) const;
    };
    // Nothing without a head file, or when the head or the content is there but cannot be read
    // or is refused; why names that file then (in unreadable, when given).
    std::optional<Stored> ReadStored(const QString& templateName,
                                     QString* unreadable = nullptr) const;

    // Without a head file only Exists = false is returned and the content is not read; so too
    // when a file is there but cannot be read, and why names it then (when given).
    TemplateData Read(const QString& templateName, QString* unreadable = nullptr) const;

    // The stored "Attachments" value's paths that still name a file or folder.
    static QList<TemplateAttachment> ExistingAttachments(const QStringList& paths);

private:
    QString path_;
};

} // namespace Mailcore
