#include "mailcore/sending/AttachmentStep.h"

#include "mailcore/data/Tips.h"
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

QString AttachmentStep::Failure::Text() const {
    return u'\'' + path + u"' " + Tips::GetTip(QLatin1String(TipKey()));
}

std::optional<AttachmentStep::Failure> AttachmentStep::Attach(Qpx::Message& msg,
                                                              const QStringList& paths,
                                                              const ZipsFolder& zips,
                                                              const SendLog& log) {
    zips.Clean();
    QStringList attached;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable()) {
            AddAttach(msg, FolderArchive::ItemName(path), path);
        } else if (info.isDir()) {
            // Without a real zips folder the archive would land in the root or the current folder.
            if (!zips.IsReal())
                return Failure{path};
            QDir().mkpath(zips.Path());
            const QString archive = zips.FreeArchivePath(FolderArchive::ItemName(path));
            // The marker stays in the user's folder; one the user may not write to gets it in
            // the archive only.
            FolderArchive::MarkIfEmpty(path);
            if (const auto unpacked = FolderArchive::Write(path, archive))
                return Failure{*unpacked};
            AddAttach(msg, FolderArchive::ItemName(archive), archive);
        } else {
            return Failure{path, true};
        }
        attached << path;
    }
    if (!attached.isEmpty())
        log.Append(QStringLiteral("Attachments: "), attached.join(u"; "));
    return std::nullopt;
}

} // namespace Mailcore
