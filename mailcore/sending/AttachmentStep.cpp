#include "mailcore/sending/AttachmentStep.h"

#include "mailcore/sending/FolderArchive.h"
#include "smtp/Message.h"

#include <QDir>
#include <QFileInfo>

namespace Mailcore {

namespace {

void AddAttach(Qpx::Message& msg, const QString& fileName, const QString& fullName) {
    Qpx::Attachs& attachs = *msg.Attachs();
    attachs.Add();
    attachs.Item(attachs.Count())->FileName(fileName);
    attachs.Item(attachs.Count())->FullName(fullName);
}

} // namespace

std::optional<QString> AttachmentStep::Attach(Qpx::Message& msg, const QStringList& paths,
                                              const ZipsFolder& zips, const SendLog& log) {
    zips.Clean();
    QStringList attached;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile()) {
            AddAttach(msg, FolderArchive::ItemName(path), path);
        } else if (info.isDir()) {
            // Without a real zips folder the archive would land in the root or the current folder.
            if (!zips.IsReal())
                return path;
            QDir().mkpath(zips.Path());
            const QString archive = zips.FreeArchivePath(FolderArchive::ItemName(path));
            if (!FolderArchive::MarkIfEmpty(path) || !FolderArchive::Write(path, archive))
                return path;
            AddAttach(msg, FolderArchive::ItemName(archive), archive);
        } else {
            continue;
        }
        attached << path;
    }
    if (!attached.isEmpty())
        log.Append(QStringLiteral("Attachments: "), attached.join(u"; "));
    return std::nullopt;
}

} // namespace Mailcore
