#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Tavrel {

// A saved template as one thing: its line in the templates list and its head, content and
// schedule files, changed together (AtomicFileGroup). A name that is not safe as a file name
// reaches no file; its list line may still go.
class TemplateFiles {
public:
    TemplateFiles(QString templatesPath, QString listFile);

    // The name a typed answer gives: blanks at both ends and the characters \ / : * ? " < > |
    // removed.
    static QString CleanName(const QString& answer);

    // Why a rename to newName is refused: "TEMP_NOT_CHANGE" for the old name itself,
    // "NAME_TOO_LONG" for a name too long for its files, "SENDER_EXISTS" for the name of
    // another template, letter case and blanks ignored.
    static std::optional<QString> RenameRefusal(const QString& oldName, const QString& newName,
                                                const QStringList& names);

    // Removes every list line equal to the name and the template's files, as one change.
    // Nothing when done, else the file that could not be changed; all then stay as they were.
    std::optional<QString> Delete(const QString& name) const;

    // Moves the files, never over an existing file, and rewrites the list (the old lines out,
    // the new name last), as one change. Nothing when done, else the file that could not be
    // changed; list and files then stay as they were.
    std::optional<QString> Rename(const QString& oldName, const QString& newName) const;

    // The names the list holds now.
    QStringList Stored() const;

    // head_, content_ and sche_ file of the name; empty texts for an unsafe name.
    QStringList Files(const QString& name) const;

private:
    QString path_;
    QString list_;
};

} // namespace Tavrel
