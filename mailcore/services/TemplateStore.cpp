#include "mailcore/services/TemplateStore.h"

#include "foundation/LineFile.h"
#include "mailcore/schedule/LineFile.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/SafeName.h"
#include "mailcore/services/TemplateId.h"
#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderIdentity.h"
#include "platform/files/FolderLock.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace Mailcore {

namespace {

const QString Dll = QStringLiteral(".dll");

bool Exists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

QString IdOf(const QString& head) {
    const auto document = head.isEmpty() ? std::nullopt : Platform::IniFile::Load(head);
    return document ? TemplateId::Of(*document) : QString();
}

} // namespace

TemplateStore::TemplateStore(QString templatesPath, QString listFile, QString queueFile)
    : path_(std::move(templatesPath)), list_(std::move(listFile)), queue_(std::move(queueFile)),
      journals_(QFileInfo(queue_).absolutePath()) {}

QString TemplateStore::CleanName(const QString& answer) {
    QString name = answer.trimmed();
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.remove(c);
    return name;
}

std::optional<QString> TemplateStore::RenameRefusal(const QString& oldName, const QString& newName,
                                                    const QStringList& names) {
    if (newName == oldName.trimmed())
        return QStringLiteral("TEMP_NOT_CHANGE");
    // The longest of the template's file names.
    if (!SafeName::Fits(QStringLiteral("content_"), newName, Dll))
        return QStringLiteral("NAME_TOO_LONG");
    for (const QString& name : names)
        if (name != oldName && name.trimmed().compare(newName, Qt::CaseInsensitive) == 0)
            return QStringLiteral("SENDER_EXISTS");
    return std::nullopt;
}

std::optional<QStringList> TemplateStore::Stored(QString* unreadable) const {
    return Stored(path_, list_, unreadable);
}

std::optional<QStringList> TemplateStore::Stored(const QString& templatesPath,
                                                 const QString& listFile, QString* unreadable) {
    Platform::AtomicFileGroup::Recover(templatesPath);
    QString why;
    const auto names = LineFile::Read(listFile, &why);
    if (names || why.isEmpty())
        return names.value_or(QStringList());
    if (unreadable)
        *unreadable = why;
    return std::nullopt;
}

QStringList TemplateStore::Files(const QString& name) const {
    return {SafeName::FilePath(path_, QStringLiteral("head_"), name, Dll),
            SafeName::FilePath(path_, QStringLiteral("content_"), name, Dll),
            ScheduleEntry::FilePath(path_, name)};
}

QString TemplateStore::Step(const QString& path) const {
    return QDir(path_).relativeFilePath(path);
}

std::optional<QString> TemplateStore::Delete(const QString& name) const {
    // The id read and the change are one.
    const Platform::FolderLock lock(path_);
    Platform::AtomicFileGroup::Recover(path_);
    const QStringList files = Files(name);
    Platform::AtomicFileGroup group(path_);
    for (const QString& file : files)
        if (!file.isEmpty() && Exists(file))
            group.Remove(QFileInfo(file).fileName());
    // The run's journal goes with its template: there is nothing left to take up. One by an id
    // another head carries too (a copy) goes only when it records this head file or this name.
    const QString id = IdOf(files.first());
    if (!id.isEmpty()) {
        const SendJournal::Record run = journals_.For(id).Read();
        if (TemplateId::Holders(path_, id).size() < 2 ||
            (!run.head.isEmpty() &&
             run.head == Platform::FolderIdentity::DeviceAndInode(files.first())) ||
            run.name == name)
            group.Remove(Step(journals_.PathOf(id)));
    }
    group.Remove(Step(journals_.NamedPath(name)));
    group.Update(QFileInfo(list_).fileName(),
                 Fundal::LineFile::Editing(list_, [&name](QStringList& lines, qint32) {
                     lines.removeAll(name);
                     return true;
                 }));
    // A send that fell due goes with its template.
    group.ReplaceLine(Step(queue_), name, {});
    return group.Commit();
}

std::optional<QString> TemplateStore::Rename(const QString& oldName, const QString& newName) const {
    // The id read and the change are one: a run that gives the template its id meanwhile waits.
    const Platform::FolderLock lock(path_);
    Platform::AtomicFileGroup::Recover(path_);
    const QStringList from = Files(oldName);
    const QStringList to = Files(newName);
    if (from.contains(QString()) || to.contains(QString()))
        return list_;
    Platform::AtomicFileGroup group(path_);
    group.Update(QFileInfo(list_).fileName(),
                 Fundal::LineFile::Editing(list_, [&](QStringList& lines, qint32) {
                     lines.removeAll(oldName);
                     lines << newName;
                     return true;
                 }));
    // A head without an id gets one, and a run cut off before ids, kept under the old name,
    // goes to the id, so that it is taken up, not sent afresh.
    QString id = IdOf(from.first());
    if (Exists(from.first()) && id.isEmpty()) {
        id = TemplateId::New();
        group.Update(QFileInfo(from.first()).fileName(),
                     [id](const std::optional<QByteArray>& now) {
                         if (!now)
                             return std::optional<QByteArray>();
                         Platform::IniDocument head(Platform::Ansi::Decode(*now));
                         TemplateId::Give(head, id);
                         return std::optional(Platform::Ansi::Encode(head.ToText()));
                     });
    }
    if (!id.isEmpty() && Exists(journals_.NamedPath(oldName)))
        group.Move(Step(journals_.NamedPath(oldName)), Step(journals_.PathOf(id)));
    for (int i = 0; i < from.size(); ++i)
        if (Exists(from[i]))
            group.Move(QFileInfo(from[i]).fileName(), QFileInfo(to[i]).fileName());
    // A send that fell due keeps its place.
    group.ReplaceLine(Step(queue_), oldName, newName);
    return group.Commit();
}

} // namespace Mailcore
