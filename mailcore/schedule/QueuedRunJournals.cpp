#include "mailcore/schedule/QueuedRunJournals.h"

#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace Mailcore {

namespace {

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
    const auto document = head.isEmpty() ? std::nullopt : Platform::IniFile::Load(head);
    const QString id = document ? TemplateId::Of(*document) : QString();
    return id.isEmpty() ? folder_.For(NameKey(name)) : For(id);
}

bool QueuedRunJournals::Adopt(const QString& name, const QString& id) const {
    // Through For: one an earlier version kept in the shared folder is moved in first.
    const QString from = folder_.For(NameKey(name)).Path();
    if (!QFileInfo(from).isFile())
        return true;
    if (QFileInfo::exists(PathOf(id)))
        return false;
    return std::rename(QFile::encodeName(from).constData(),
                       QFile::encodeName(PathOf(id)).constData()) == 0;
}

} // namespace Mailcore
