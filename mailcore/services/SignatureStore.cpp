#include "mailcore/services/SignatureStore.h"

#include "foundation/FileSystemObject.h"
#include "foundation/TxtFile.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/services/SafeName.h"

#include <QDir>
#include <QFile>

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
    const Fundal::TxtFile txt;
    txt.AppendLine(file_, name + Tab + linkedFile);
    if (!content.isEmpty())
        txt.WriteByCharset(ContentFile(name), content, Utf8);
    return true;
}

bool SignatureStore::Save(const QString& name, const QString& content,
                          const QString& linkedFile) const {
    if (!SafeName::IsSafe(name))
        return false;
    const Fundal::TxtFile txt;
    txt.DeleteLine(file_, name, Tab, 0);
    txt.AppendLine(file_, name + Tab + linkedFile);
    if (linkedFile.isEmpty())
        txt.WriteByCharset(ContentFile(name), content, Utf8);
    else
        removeContentFile(ContentFile(name));
    return true;
}

bool SignatureStore::Delete(const QString& name) const {
    Fundal::TxtFile().DeleteLine(file_, name, Tab, 0);
    removeContentFile(ContentFile(name));
    return true;
}

bool SignatureStore::Rename(const QString& name, const QString& newName) const {
    if (!SafeName::IsSafe(newName))
        return false;
    Fundal::TxtFile().ModifyLine(file_, name, newName, Tab, 0);
    const QString from = ContentFile(name);
    if (!from.isEmpty())
        Fundal::FileSystemObject().MoveFile(from, ContentFile(newName));
    return true;
}

bool SignatureStore::Clear() const {
    // Never a recursive delete of an empty or relative path.
    if (path_.isEmpty() || !QDir::isAbsolutePath(path_))
        return false;
    const Fundal::FileSystemObject fso;
    fso.DeleteFolder(path_);
    fso.CreateFolder(path_);
    return fso.CreateTextFile(file_);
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
