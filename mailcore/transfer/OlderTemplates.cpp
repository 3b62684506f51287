#include "mailcore/transfer/OlderTemplates.h"

#include "mailcore/services/TemplateUpgrade.h"
#include "mailcore/transfer/TreeCopier.h"
#include "platform/ini/IniFile.h"

#include <QDir>

namespace Mailcore {

QString OlderTemplates::Prepare(TreeCopier& copier, const QString& source,
                                const QString& sourceOptions) {
    // The source's record of its conversions is read through the bounded reader, so a refused
    // one is named. Unless the options say the conversions ran, only the record tells whether
    // the heads are converted: unread, they stay out rather than be converted twice.
    QByteArray record;
    const bool recordRead =
        copier.ReadFile(QDir(source).filePath(QLatin1String(TemplateUpgrade::RecordFile)), record,
                        TreeCopier::Kind::Record);
    if (!TemplateUpgrade(source, sourceOptions).Pending())
        return source;
    if (!recordRead)
        return {};
    const QString templates = copy_.filePath(QStringLiteral("templates"));
    const QString options = copy_.filePath(QStringLiteral("options.dll"));
    if (!copy_.isValid() || !copier.MakeFolder(templates)) {
        copier.Fail(source);
        return {};
    }
    // A file the copy lacks is noted and left out; the others still come in.
    copier.MergeFolder(source, templates);
    // Only the conversion flags go with the copy, never the rest of an older options file.
    const QLatin1StringView other("Other");
    for (const char* flag : {TemplateUpgrade::SenderFlag, TemplateUpgrade::SubjectFlag}) {
        const QString value = Platform::IniFile::Read(sourceOptions, other, QLatin1String(flag));
        if (!value.isEmpty() &&
            !Platform::IniFile::Write(options, other, QLatin1String(flag), value)) {
            copier.Fail(sourceOptions);
            return {};
        }
    }
    if (!TemplateUpgrade(templates, options).UpgradeTemplates()) {
        copier.Fail(source);
        return {};
    }
    return templates;
}

} // namespace Mailcore
