#include "app/templates/TemplateFiles.h"

#include "mailcore/schedule/LineFile.h"
#include "mailcore/schedule/ScheduleEntry.h"
#include "mailcore/services/SafeName.h"
#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace Tavrel {

namespace {

const QString Dll = QStringLiteral(".dll");

bool Exists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// The list whole, each line with CR LF, replacing the old file in one step.
bool WriteList(const QString& listFile, const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Platform::AtomicFile::Replace(listFile, Platform::Ansi::Encode(text));
}

} // namespace

TemplateFiles::TemplateFiles(QString templatesPath, QString listFile)
    : path_(std::move(templatesPath)), list_(std::move(listFile)) {}

QString TemplateFiles::CleanName(const QString& answer) {
    QString name = answer.trimmed();
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.remove(c);
    return name;
}

std::optional<QString> TemplateFiles::RenameRefusal(const QString& oldName, const QString& newName,
                                                    const QStringList& names) {
    if (newName == oldName.trimmed())
        return QStringLiteral("TEMP_NOT_CHANGE");
    for (const QString& name : names)
        if (name != oldName && name.trimmed().compare(newName, Qt::CaseInsensitive) == 0)
            return QStringLiteral("SENDER_EXISTS");
    return std::nullopt;
}

QStringList TemplateFiles::Files(const QString& name) const {
    using Mailcore::SafeName;
    return {SafeName::FilePath(path_, QStringLiteral("head_"), name, Dll),
            SafeName::FilePath(path_, QStringLiteral("content_"), name, Dll),
            Mailcore::ScheduleEntry::FilePath(path_, name)};
}

void TemplateFiles::Delete(const QString& name) const {
    QStringList lines = Mailcore::LineFile::Read(list_).value_or(QStringList());
    if (lines.removeAll(name) > 0)
        WriteList(list_, lines);
    for (const QString& file : Files(name))
        if (!file.isEmpty())
            QFile::remove(file);
}

bool TemplateFiles::Rename(const QString& oldName, const QString& newName) const {
    const QStringList from = Files(oldName);
    const QStringList to = Files(newName);
    if (from.contains(QString()) || to.contains(QString()))
        return false;
    const auto lines = Mailcore::LineFile::Read(list_);
    if (!lines)
        return false;
    QList<int> moved;
    bool ok = true;
    for (int i = 0; i < from.size() && ok; ++i) {
        if (!Exists(from[i]))
            continue;
        // QFile::rename never replaces an existing file.
        ok = !Exists(to[i]) && QFile::rename(from[i], to[i]);
        if (ok)
            moved << i;
    }
    if (ok) {
        QStringList newLines = *lines;
        newLines.removeAll(oldName);
        newLines << newName;
        ok = WriteList(list_, newLines);
    }
    if (!ok)
        for (const int i : moved)
            QFile::rename(to[i], from[i]);
    return ok;
}

} // namespace Tavrel
