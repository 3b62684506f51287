#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Mailcore {

// How a typed or listed template name finds its files. Names compare without regard to case and
// to spaces at both ends; the spelling the list holds names the files, so a case variant of a
// listed name never starts a second pair of files.
class TemplateName {
public:
    // The characters a template name never holds: \ / : * ? " < > |
    static QString WithoutReserved(const QString& name);

    // The list's first line that names the template, as stored.
    static std::optional<QString> Listed(const QString& listFile, const QString& name);
    // The same among lines already read.
    static std::optional<QString> Find(const QStringList& lines, const QString& name);

    // What two names that name the same template have in common.
    static QString Key(const QString& name);

    // The spelling whose files stand for the name: the list's, else that of an existing head
    // file whose name differs only in case, else the name as given.
    static QString Resolve(const QString& templatesPath, const QString& name);

    // The template list in a templates folder.
    static QString ListFile(const QString& templatesPath);
};

} // namespace Mailcore
