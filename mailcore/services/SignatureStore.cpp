#include "mailcore/services/SignatureStore.h"

#include "foundation/FileSystemObject.h"
#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/RecordField.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/services/SafeName.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/files/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace Mailcore {

namespace {

constexpr QLatin1StringView Tab("\t");
constexpr QLatin1StringView Utf8("utf-8");

// By its exact name, never as a pattern: a signature called "*" must not take every other
// signature's text with it.
void removeContentFile(const QString& path) {
    if (!path.isEmpty())
        QFile::remove(path);
}

bool copyFile(const QString& from, const QString& to) {
    return Platform::AtomicFile::Copy(from, to);
}

} // namespace

SignatureStore::SignatureStore(QString signsPath, QString signsFile)
    : path_(std::move(signsPath)), file_(std::move(signsFile)) {}

QString SignatureStore::ContentFile(const QString& name) const {
    return SafeName::FilePath(path_, QStringLiteral("sign_"), name, QStringLiteral(".dll"));
}

bool SignatureStore::SaveSignature(const QString& Mode, const QString& Name, const QString& NewName,
                                   const QString& Content, const QString& LinkedFile) const {
    if (Mode == u"A")
        return Add(NewName, Content, LinkedFile);
    if (Mode == u"M")
        return Save(Name, Content, LinkedFile);
    if (Mode == u"D")
        return Delete(Name);
    if (Mode == u"R")
        return Rename(Name, NewName);
    if (Mode == u"C")
        return Clear();
    return false;
}

bool SignatureStore::Add(const QString& name, const QString& content,
                         const QString& linkedFile) const {
    if (!SafeName::IsSafe(name))
        return false;
    // The text before the line, so a listed signature never lacks the text it was given.
    const Fundal::TxtFile txt;
    if (!content.isEmpty() && !txt.WriteByCharset(ContentFile(name), content, Utf8))
        return false;
    return txt.AppendLine(file_, Line(name, linkedFile));
}

bool SignatureStore::Save(const QString& name, const QString& content,
                          const QString& linkedFile) const {
    if (!SafeName::IsSafe(name))
        return false;
    if (linkedFile.isEmpty() && !Fundal::TxtFile().WriteByCharset(ContentFile(name), content, Utf8))
        return false;
    // The line moves to the end in one rewrite: a crash cannot lose it or leave it twice.
    const bool moved = Fundal::LineFile::Edit(file_, [&](QStringList& lines, qint32) {
        lines.removeIf([&](const QString& line) { return line.section(Tab, 0, 0) == name; });
        lines << Line(name, linkedFile);
        return true;
    });
    if (moved && !linkedFile.isEmpty())
        removeContentFile(ContentFile(name));
    return moved;
}

bool SignatureStore::Delete(const QString& name) const {
    if (!Fundal::TxtFile().DeleteLine(file_, name, Tab, 0))
        return false;
    removeContentFile(ContentFile(name));
    return true;
}

bool SignatureStore::Rename(const QString& name, const QString& newName) const {
    if (!SafeName::IsSafe(newName))
        return false;
    // The text is copied before the line changes and the old copy goes after, so at every
    // moment the line's name has its text. A text under the new name already there stays.
    const QString from = ContentFile(name);
    const QString to = ContentFile(newName);
    const bool copy = !from.isEmpty() && QFileInfo(from).isFile() && !QFileInfo::exists(to);
    if (copy && !copyFile(from, to))
        return false;
    if (!Fundal::TxtFile().ModifyLine(file_, name, newName, Tab, 0)) {
        if (copy)
            QFile::remove(to);
        return false;
    }
    if (copy)
        QFile::remove(from);
    return true;
}

bool SignatureStore::Clear() const {
    // Never a recursive delete of an empty or relative path.
    if (path_.isEmpty() || !QDir::isAbsolutePath(path_))
        return false;
    const Fundal::FileSystemObject fso;
    if (fso.FolderExists(path_) && !fso.DeleteFolder(path_))
        return false;
    return fso.CreateFolder(path_) && fso.CreateTextFile(file_);
}

QString SignatureStore::Line(const QString& name, const QString& linkedFile) {
    return name + Tab + RecordField::Blanked(linkedFile);
}

SignatureListData SignatureStore::LoadSignatureList(const QString& defaultName) const {
    SignatureListData data;
    for (const QStringList& fields : RecordLists::Records(file_))
        data.Names << fields[0];
    data.MenuCaptions = data.Names;
    if (defaultName.isEmpty())
        return data;
    data.BoldRow = int(data.Names.indexOf(defaultName));
    if (data.BoldRow >= 0)
        data.MenuCaptions[data.BoldRow] += QStringLiteral(" (default)");
    return data;
}

QString SignatureStore::Text(const QString& name) const {
    // An import changes a line and its text as one, under the folder's lock: read under it too,
    // after an import cut short was completed or undone.
    Platform::AtomicFileGroup::Recover(path_);
    const Platform::FolderLock lock(path_, false);
    for (const QStringList& fields : RecordLists::Records(file_)) {
        if (fields[0] != name)
            continue;
        const QString linked = fields.value(1);
        const Fundal::TxtFile txt;
        if (!linked.trimmed().isEmpty())
            return txt.AutoRead(linked);
        const QString content = ContentFile(name);
        return content.isEmpty() ? QString() : txt.AutoRead(content);
    }
    return {};
}

} // namespace Mailcore
