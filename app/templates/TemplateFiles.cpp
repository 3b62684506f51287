/*
 * Keeps a template's list line and its head_, content_ and sche_ files consistent when it is
 * deleted or renamed. Every change is staged in one AtomicFileGroup and committed together. A
 * failure comes back as the path of the file that could not be handled. The list file is read
 * first through LineFile, and an unreadable list stops the change before any file is staged.
 * Recover runs on the templates folder before each read or change of it.
 */
#include "app/templates/TemplateFiles.h"

#include "mailcore/schedule/LineFile.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/SafeName.h"
#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFileGroup.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace Tavrel {

namespace {

const QString Dll = QStringLiteral(".dll");

bool Exists(const QString& path) {
    // QFileInfo::exists follows links and is false for a broken one, so isSymLink makes a dangling
    // link count as present too.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// The list whole, each line with CR LF.
QByteArray ListBytes(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Platform::Ansi::Encode(text);
}

} // namespace

TemplateFiles::TemplateFiles(QString templatesPath, QString listFile)
    : path_(std::move(templatesPath)), list_(std::move(listFile)) {}

QString TemplateFiles::CleanName(const QString& answer) {
    QString name = answer.trimmed();
    // For example, " a:b? " becomes "ab". Characters are removed, not replaced.
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.remove(c);
    return name;
}

std::optional<QString> TemplateFiles::RenameRefusal(const QString& oldName, const QString& newName,
                                                    const QStringList& names) {
    // The new name is compared with the old one trimmed, so "Old " renamed to "Old" is still no
    // change.
    if (newName == oldName.trimmed())
        return QStringLiteral("TEMP_NOT_CHANGE");
    // The longest of the template's file names.
    if (!Mailcore::SafeName::Fits(QStringLiteral("content_"), newName, Dll))
        return QStringLiteral("NAME_TOO_LONG");
    // The old template's own entry is skipped, so only other templates can clash. Both sides are
    // compared trimmed and case-insensitively: "Promo" clashes with " promo".
    for (const QString& name : names)
        if (name != oldName && name.trimmed().compare(newName, Qt::CaseInsensitive) == 0)
            return QStringLiteral("SENDER_EXISTS");
    return std::nullopt;
}

QStringList TemplateFiles::Stored() const {
    Platform::AtomicFileGroup::Recover(path_);
    return Mailcore::LineFile::Read(list_).value_or(QStringList());
}

QStringList TemplateFiles::Files(const QString& name) const {
    using Mailcore::SafeName;
    return {SafeName::FilePath(path_, QStringLiteral("head_"), name, Dll),
            SafeName::FilePath(path_, QStringLiteral("content_"), name, Dll),
            Mailcore::ScheduleEntry::FilePath(path_, name)};
}

std::optional<QString> TemplateFiles::Delete(const QString& name) const {
    Platform::AtomicFileGroup::Recover(path_);
    const auto lines = Mailcore::LineFile::Read(list_);
    // An unreadable list stops the delete before anything is staged, and the list file is named as
    // the failure.
    if (!lines)
        return list_;
    Platform::AtomicFileGroup group(path_);
    for (const QString& file : Files(name))
        if (!file.isEmpty() && Exists(file))
            group.Remove(QFileInfo(file).fileName());
    QStringList kept = *lines;
    // The list is rewritten only when at least one line matched the name.
    if (kept.removeAll(name) > 0)
        group.Replace(QFileInfo(list_).fileName(), ListBytes(kept));
    return group.Commit();
}

std::optional<QString> TemplateFiles::Rename(const QString& oldName, const QString& newName) const {
    Platform::AtomicFileGroup::Recover(path_);
    const QStringList from = Files(oldName);
    const QStringList to = Files(newName);
    // Any unsafe path on either side refuses the whole rename, because files and list must move
    // together.
    if (from.contains(QString()) || to.contains(QString()))
        return list_;
    const auto lines = Mailcore::LineFile::Read(list_);
    if (!lines)
        return list_;
    Platform::AtomicFileGroup group(path_);
    for (int i = 0; i < from.size(); ++i)
        if (Exists(from[i]))
            group.Move(QFileInfo(from[i]).fileName(), QFileInfo(to[i]).fileName());
    QStringList newLines = *lines;
    newLines.removeAll(oldName);
    newLines << newName;
    group.Replace(QFileInfo(list_).fileName(), ListBytes(newLines));
    return group.Commit();
}

} // namespace Tavrel
