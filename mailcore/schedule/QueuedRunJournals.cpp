/*
 * Maps queued templates to send journals in the scheduler's journal folder. A journal is keyed by
 * the id read from the template's head file or, for journals made before ids, by the template's
 * name. Of picks one journal, Candidates lists every path that may hold a run, and Take settles on
 * one, moving a name-keyed journal to its id key when it can.
 */
#include "mailcore/schedule/QueuedRunJournals.h"

#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace Mailcore {

namespace {

// The distinct "I" and "A" prefixes keep an id key from ever equalling a name key, whatever text
// either holds.
QString IdKey(const QString& id) {
    return QStringLiteral("I\t") + id;
}

QString NameKey(const QString& name) {
    return QStringLiteral("A\t") + name;
}

} // namespace

QueuedRunJournals::QueuedRunJournals(const QString& dataPath)
    : folder_(dataPath, SendJournalFolder::Program::Scheduler) {}

SendJournal QueuedRunJournals::For(const QString& id) const {
    return folder_.For(IdKey(id));
}

QString QueuedRunJournals::PathOf(const QString& id) const {
    return folder_.PathOf(IdKey(id));
}

QString QueuedRunJournals::NamedPath(const QString& name) const {
    return folder_.PathOf(NameKey(name));
}

SendJournal QueuedRunJournals::Of(const QString& templatesPath, const QString& name) const {
    const QString head = TemplateReader(templatesPath).HeadFile(name);
    // No head file, an unloadable head or a head without an id all fall back to the name key.
    const auto document = head.isEmpty() ? std::nullopt : Platform::IniFile::Load(head);
    const QString id = document ? TemplateId::Of(*document) : QString();
    return id.isEmpty() ? folder_.For(NameKey(name)) : For(id);
}

std::optional<QStringList> QueuedRunJournals::Candidates(const QString& templatesPath,
                                                         const QString& name) const {
    QStringList paths{NamedPath(name)};
    const QString head = TemplateReader(templatesPath).HeadFile(name);
    const QFileInfo file(head);
    // A head that is a symbolic link, even a dangling one, counts as present and must load; only
    // an absent head gives the name path alone.
    if (head.isEmpty() || !(file.exists() || file.isSymLink()))
        return paths;
    const auto document = Platform::IniFile::Load(head);
    if (!document)
        return std::nullopt;
    if (const QString id = TemplateId::Of(*document); !id.isEmpty())
        paths << PathOf(id);
    return paths;
}

SendJournal QueuedRunJournals::Take(const QString& name, const QString& id) const {
    // Through For: one an earlier version kept in the shared folder is moved in first.
    const SendJournal named = folder_.For(NameKey(name));
    const QFileInfo file(named.Path());
    if (!file.exists() && !file.isSymLink())
        return For(id);
    // A name-keyed journal that cannot be read stays where it is and is returned, so the run is
    // refused under the name rather than started afresh under the id.
    if (!named.Read().unreadable.isEmpty())
        return named;
    // The id has one already: that is the run's; the next start clears the other.
    if (QFileInfo::exists(PathOf(id)))
        return For(id);
    // Where it cannot be moved, it is used where it is.
    return std::rename(QFile::encodeName(named.Path()).constData(),
                       QFile::encodeName(PathOf(id)).constData()) == 0
               ? For(id)
               : named;
}

} // namespace Mailcore
