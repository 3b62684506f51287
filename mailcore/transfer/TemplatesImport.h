#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace Mailcore {

class TreeCopier;

// Brings a templates folder (an export's or an older installation's) into the data folder's.
// Files merge as in any folder, but a template's files take the spelling under which the folder
// already knows its name, and the list is merged, not replaced: local names stay, and afterwards
// every template with a head or a schedule file in the folder is listed, so the scheduler never
// sends one that the user cannot see, open or stop. An imported template replaces the local one
// of its name whole, schedule included: its head, content, schedule and list line change as one
// (AtomicFileGroup), so a reader and a kill see the old template or the imported one.
class TemplatesImport {
public:
    TemplatesImport(TreeCopier& copier, QString templatesPath);

    void Run(const QString& source);

private:
    // Brings one template's files in under the spelling name, replacing the local template of
    // that name whole when the source has its head, and lists it; one change of the folder.
    void ImportTemplate(const QString& name, const QHash<QLatin1StringView, QString>& files);
    // The imported head of the template of the name, with the id it is to carry here: the id
    // of the local template it replaces, else its own unless another template here carries it,
    // else a new one. An id names one template.
    QByteArray OwnId(const QString& name, const QByteArray& head) const;
    // The spellings the folder knows: its list's lines, then its head files' names.
    void LearnSpellings();
    // The spelling a template's files take here, learnt from the first file that brings it.
    QString Spelling(const QString& name);
    // The imported list's names, in its order; failures are noted.
    QStringList ImportedNames(const QString& sourceList);
    void MergeList(const QStringList& imported);
    bool HasFiles(const QString& name) const;
    // The templates that have a head or a schedule file here, by file name order.
    QStringList NamesWithFiles() const;

    TreeCopier& copier_;
    QString path_;
    QHash<QString, QString> spellings_; // TemplateName::Key -> spelling
};

} // namespace Mailcore
