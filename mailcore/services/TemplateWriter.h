#pragma once

#include "mailcore/services/TemplateData.h"
#include "platform/ini/IniFile.h"

#include <QString>

namespace Mailcore {

// Writes a TemplateData as a template's three files: the content file, the head file's sixteen
// keys (and its id, TemplateId) and, for a name the list lacks, its list line, all as one change
// (AtomicFileGroup): a killed or failed save leaves the old template whole, and the scheduler never
// reads a half-written one.
class TemplateWriter {
public:
    explicit TemplateWriter(QString templatesPath);

    struct Result {
        bool Written = false;
        QString Name;       // the spelling the files carry (TemplateName::Resolve)
        QString FailedFile; // the first file that could not be written
    };

    // A name that is not safe as a file name writes nothing and names no failed file.
    Result Write(const QString& name, const TemplateData& data) const;

    // The head's keys in their stored order; "Encoding" only for a known charset, attachments
    // only while their file or folder exists.
    static Platform::IniFile::KeyValues HeadValues(const TemplateData& data);

private:
    QString path_;
};

} // namespace Mailcore
