#pragma once

#include "mailcore/services/TemplateData.h"

#include <QString>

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

    // Without a head file only Exists = false is returned and the content is not read.
    TemplateData Read(const QString& templateName) const;

    // The stored "Attachments" value's paths that still name a file or folder.
    static QList<TemplateAttachment> ExistingAttachments(const QStringList& paths);

private:
    QString path_;
};

} // namespace Mailcore
