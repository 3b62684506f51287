#include "mailcore/services/TemplateUpgrade.h"

#include "foundation/Base64.h"
#include "mailcore/data/AddressCheck.h"
#include "platform/ini/IniFile.h"

#include <QDir>

#include <utility>

namespace Mailcore {

namespace {

constexpr QLatin1StringView Head("Head");
constexpr QLatin1StringView Other("Other");
constexpr QLatin1StringView Done("Yes");

QStringList HeadFiles(const QString& folder) {
    QStringList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.toLower().startsWith(u"head_"))
            files << dir.filePath(name);
    }
    return files;
}

} // namespace

TemplateUpgrade::TemplateUpgrade(QString templatesPath, QString optionsFile)
    : templatesPath_(std::move(templatesPath)), optionsFile_(std::move(optionsFile)) {}

void TemplateUpgrade::UpgradeTemplates() const {
    if (Claim(QStringLiteral("Upgraded")))
        UpgradeSenders();
    if (Claim(QStringLiteral("UpgradedV50")))
        UpgradeSubjects();
}

bool TemplateUpgrade::Claim(const QString& flag) const {
    if (Platform::IniFile::Read(optionsFile_, Other, flag) == Done)
        return false;
    return Platform::IniFile::Write(optionsFile_, Other, flag, Done) &&
           Platform::IniFile::Read(optionsFile_, Other, flag) == Done;
}

void TemplateUpgrade::UpgradeSenders() const {
    const QString key = QStringLiteral("Sender");
    for (const QString& head : HeadFiles(templatesPath_)) {
        const QString sender = Platform::IniFile::Read(head, Head, key).trimmed();
        if (AddressCheck::CheckAddr(sender))
            continue;
        const QString account = Platform::IniFile::Read(head, Head, QStringLiteral("SMTP Account"));
        Platform::IniFile::Write(head, Head, key,
                                 sender.isEmpty() ? account : sender + " <" + account + u'>');
    }
}

void TemplateUpgrade::UpgradeSubjects() const {
    const QString key = QStringLiteral("Subject");
    const Fundal::Base64 base64;
    for (const QString& head : HeadFiles(templatesPath_)) {
        const QString subject = Platform::IniFile::Read(head, Head, key).trimmed();
        QString encoded = base64.Encode(subject, QStringLiteral("utf-8"));
        encoded.remove(QStringLiteral("\r\n"));
        Platform::IniFile::Write(head, Head, key, encoded);
    }
}

} // namespace Mailcore
