/*
 * Keeps a lasting identifier in each template's head file and finds templates by it. Of, Give and
 * Set work on a head already loaded. Ensure loads the head from disk and, when it has no id,
 * writes one through an atomic file group. Find and Holders scan every head_*.dll of the folder
 * and compare the ids they carry.
 */
#include "mailcore/services/TemplateId.h"

#include "mailcore/services/SafeName.h"
#include "mailcore/services/TemplateName.h"
#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace Mailcore {

namespace {

const QString Section = QStringLiteral("Head");
constexpr QLatin1StringView HeadPrefix("head_");
constexpr QLatin1StringView Suffix(".dll");

QString IdOfFile(const QString& head) {
    // An empty path is not loaded, and a head that fails to load reads as having no id.
    const auto document = head.isEmpty() ? std::nullopt : Platform::IniFile::Load(head);
    return document ? TemplateId::Of(*document) : QString();
}

} // namespace

QString TemplateId::Of(const Platform::IniDocument& head) {
    return head.Value(Section, QLatin1String(Key)).value_or(QString()).trimmed();
}

QString TemplateId::New() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void TemplateId::Give(Platform::IniDocument& head, const QString& id) {
    // A head that already carries an id keeps it, even when a different one is passed.
    if (Of(head).isEmpty())
        Set(head, id.isEmpty() ? New() : id);
}

void TemplateId::Set(Platform::IniDocument& head, const QString& id) {
    head.SetValue(Section, QLatin1String(Key), id);
}

std::optional<QString> TemplateId::Ensure(const QString& templatesPath, const QString& name) {
    const QString head = HeadFile(templatesPath, TemplateName::Resolve(templatesPath, name));
    if (head.isEmpty() || !QFileInfo(head).isFile())
        return std::nullopt;
    // In the common case the head is read once and nothing is written.
    if (const QString id = IdOfFile(head); !id.isEmpty())
        return id;
    Platform::AtomicFileGroup group(templatesPath);
    // Only a head that is still there gets one: a template deleted meanwhile stays deleted.
    group.Update(QFileInfo(head).fileName(), [](const std::optional<QByteArray>& current) {
        if (!current)
            return std::optional<QByteArray>();
        Platform::IniDocument document(Platform::Ansi::Decode(*current));
        Give(document);
        return std::optional<QByteArray>(Platform::Ansi::Encode(document.ToText()));
    });
    if (group.Commit())
        return std::nullopt;
    // The id is read back from disk rather than taken from the update, so the result is what was
    // actually stored.
    const QString id = IdOfFile(head);
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

std::optional<QString> TemplateId::Find(const QString& templatesPath, const QString& id) {
    const QStringList names = Holders(templatesPath, id);
    return names.size() == 1 ? std::optional(names.first()) : std::nullopt;
}

QStringList TemplateId::Holders(const QString& templatesPath, const QString& id) {
    QStringList names;
    if (id.isEmpty())
        return names;
    for (const QString& name : HeadNames(templatesPath))
        if (IdOfFile(HeadFile(templatesPath, name)) == id)
            names << name;
    return names;
}

// The stem keeps its case as on disk: "head_Weekly.dll" gives "Weekly"; hidden files are not
// listed here.
QStringList TemplateId::HeadNames(const QString& templatesPath) {
    QStringList names;
    // Picked by prefix and suffix: a wildcard filter would compile a regular expression.
    for (const QString& file : QDir(templatesPath).entryList(QDir::Files, QDir::Name))
        if (file.startsWith(HeadPrefix) && file.endsWith(Suffix))
            names << file.sliced(HeadPrefix.size(),
                                 file.size() - HeadPrefix.size() - Suffix.size());
    return names;
}

QString TemplateId::HeadFile(const QString& templatesPath, const QString& name) {
    // An empty result means the name gives no head path; IdOfFile and Ensure both treat it as no
    // head.
    return SafeName::FilePath(templatesPath, HeadPrefix, name, Suffix);
}

} // namespace Mailcore
