#include "mailcore/services/TemplateUpgrade.h"

#include "foundation/Base64.h"
#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/AddressCheck.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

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

constexpr QLatin1StringView Tab("\t");
constexpr QLatin1StringView Finished("/DONE"); // no head file name holds a "/"

// What the record says of one conversion: the last value recorded per head file, and whether
// the conversion finished.
struct Progress {
    QHash<QString, QString> targets;
    bool finished = false;
};

Progress ReadProgress(const QString& recordFile, const QString& flag) {
    Progress progress;
    // Through the bounded reader: the record may come with an imported folder.
    const auto text = Fundal::LineFile::Read(recordFile);
    for (const QString& line : Fundal::LineFile::Split(text.value_or(QString()))) {
        if (line.section(Tab, 0, 0) != flag)
            continue;
        const QString head = line.section(Tab, 1, 1);
        if (head == Finished)
            progress.finished = true;
        else
            progress.targets.insert(head, line.section(Tab, 2));
    }
    return progress;
}

} // namespace

TemplateUpgrade::TemplateUpgrade(QString templatesPath, QString optionsFile)
    : templatesPath_(std::move(templatesPath)), optionsFile_(std::move(optionsFile)) {}

bool TemplateUpgrade::UpgradeTemplates() const {
    const bool senders =
        Run(QLatin1String(SenderFlag), QStringLiteral("Sender"),
            [](const QString& head) -> std::optional<QString> {
                const QString sender =
                    Platform::IniFile::Read(head, Head, QStringLiteral("Sender")).trimmed();
                if (AddressCheck::CheckAddr(sender))
                    return std::nullopt;
                const QString account =
                    Platform::IniFile::Read(head, Head, QStringLiteral("SMTP Account"));
                return sender.isEmpty() ? account : sender + " <" + account + u'>';
            });
    const Fundal::Base64 base64;
    const bool subjects =
        Run(QLatin1String(SubjectFlag), QStringLiteral("Subject"),
            [&](const QString& head) -> std::optional<QString> {
                const QString subject =
                    Platform::IniFile::Read(head, Head, QStringLiteral("Subject")).trimmed();
                QString encoded = base64.Encode(subject, QStringLiteral("utf-8"));
                return encoded.remove(QStringLiteral("\r\n"));
            });
    return senders && subjects;
}

bool TemplateUpgrade::Pending() const {
    const QString record = QDir(templatesPath_).filePath(QLatin1String(RecordFile));
    for (const char* flag : {SenderFlag, SubjectFlag}) {
        if (Platform::IniFile::Read(optionsFile_, Other, QLatin1String(flag)) != Done &&
            !ReadProgress(record, QLatin1String(flag)).finished)
            return true;
    }
    return false;
}

bool TemplateUpgrade::Run(const QString& flag, const QString& key, const Convert& convert) const {
    if (templatesPath_.isEmpty())
        return true;
    const QString record = QDir(templatesPath_).filePath(QLatin1String(RecordFile));
    const Progress progress = ReadProgress(record, flag);
    const Fundal::TxtFile txt;
    if (Platform::IniFile::Read(optionsFile_, Other, flag) == Done) {
        // The flag came with the settings (a folder taken over from an older version, or one of
        // a version before the record): the record takes it over, so that settings imported
        // later, with other flags, never convert these heads again.
        return progress.finished || txt.AppendLine(record, flag + Tab + Finished);
    }
    if (!progress.finished) {
        // Every new value is recorded before the first head is rewritten: a head rewritten
        // without its line would be converted again.
        QList<std::pair<QString, QString>> pending;
        QString lines;
        for (const QString& head : HeadFiles(templatesPath_)) {
            const QString name = QFileInfo(head).fileName();
            const auto target = progress.targets.constFind(name);
            if (target != progress.targets.cend() &&
                Platform::IniFile::Read(head, Head, key) == target->trimmed())
                continue;
            if (const std::optional<QString> value = convert(head)) {
                pending.append({head, *value});
                lines += (lines.isEmpty() ? QString() : QStringLiteral("\r\n")) + flag + Tab +
                         name + Tab + *value;
            }
        }
        if (!lines.isEmpty() && !txt.AppendLine(record, lines))
            return false;
        bool ok = true;
        for (const auto& [head, value] : pending)
            ok = Platform::IniFile::Write(head, Head, key, value) && ok;
        if (!ok || !txt.AppendLine(record, flag + Tab + Finished))
            return false;
    }
    return Platform::IniFile::Write(optionsFile_, Other, flag, Done);
}

} // namespace Mailcore
