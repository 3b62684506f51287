#include "mailcore/services/TemplateUpgrade.h"

#include "foundation/Base64.h"
#include "foundation/LineFile.h"
#include "foundation/TxtFile.h"
#include "mailcore/data/AddressCheck.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "platform/text/TextLimit.h"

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

// Nothing, with why, when the record is there but cannot be read: it may say that heads are
// converted, so it is never taken for an empty one.
std::optional<Progress> ReadProgress(const QString& recordFile, const QString& flag, QString& why) {
    // Through the bounded reader: the record may come with an imported folder.
    const auto read = Platform::StoredFile::Read(recordFile, Platform::StoredFile::Kind::Record);
    if (read.status == Platform::StoredFile::Status::Missing)
        return Progress();
    const auto text = read.Ok() ? Fundal::LineFile::Decode(recordFile, read.bytes) : std::nullopt;
    if (!text) {
        why = read.Ok() ? Platform::TextLimit::Refusal(recordFile) : read.why;
        return std::nullopt;
    }
    Progress progress;
    for (const QString& line : Fundal::LineFile::Split(*text)) {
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

// Whether the options file flags the conversion done; nothing when the file is there but cannot
// be read (it is named on standard error and by the start).
std::optional<bool> Flagged(const QString& optionsFile, const QString& flag) {
    const std::optional<Platform::IniDocument> options = Platform::IniFile::Load(optionsFile);
    if (!options)
        return QFileInfo::exists(optionsFile) ? std::nullopt : std::optional<bool>(false);
    return Platform::IniFile::Read(*options, Other, flag) == Done;
}

} // namespace

TemplateUpgrade::TemplateUpgrade(QString templatesPath, QString optionsFile)
    : templatesPath_(std::move(templatesPath)), optionsFile_(std::move(optionsFile)) {}

bool TemplateUpgrade::UpgradeTemplates(QString* unread) const {
    QString why;
    const bool senders = Run(
        QLatin1String(SenderFlag), QStringLiteral("Sender"),
        [](const QString& head) -> std::optional<QString> {
            const QString sender =
                Platform::IniFile::Read(head, Head, QStringLiteral("Sender")).trimmed();
            if (AddressCheck::CheckAddr(sender))
                return std::nullopt;
            const QString account =
                Platform::IniFile::Read(head, Head, QStringLiteral("SMTP Account"));
            return sender.isEmpty() ? account : sender + " <" + account + u'>';
        },
        why);
    const Fundal::Base64 base64;
    const bool subjects =
        why.isEmpty() &&
        Run(
            QLatin1String(SubjectFlag), QStringLiteral("Subject"),
            [&](const QString& head) -> std::optional<QString> {
                const QString subject =
                    Platform::IniFile::Read(head, Head, QStringLiteral("Subject")).trimmed();
                QString encoded = base64.Encode(subject, QStringLiteral("utf-8"));
                return encoded.remove(QStringLiteral("\r\n"));
            },
            why);
    if (unread)
        *unread = why;
    return senders && subjects;
}

bool TemplateUpgrade::Pending() const {
    const QString record = QDir(templatesPath_).filePath(QLatin1String(RecordFile));
    for (const char* flag : {SenderFlag, SubjectFlag}) {
        QString why;
        const std::optional<Progress> progress = ReadProgress(record, QLatin1String(flag), why);
        if (Flagged(optionsFile_, QLatin1String(flag)) != true &&
            (!progress || !progress->finished))
            return true;
    }
    return false;
}

bool TemplateUpgrade::Run(const QString& flag, const QString& key, const Convert& convert,
                          QString& unread) const {
    if (templatesPath_.isEmpty())
        return true;
    const QString record = QDir(templatesPath_).filePath(QLatin1String(RecordFile));
    const std::optional<Progress> progress = ReadProgress(record, flag, unread);
    if (!progress)
        return false; // no head is touched
    const std::optional<bool> flagged = Flagged(optionsFile_, flag);
    const Fundal::TxtFile txt;
    if (!progress->finished) {
        // Unreadable options may hold an older version's flag: whether the heads are converted
        // is unknown, so the conversion waits for a start that can read them.
        if (!flagged)
            return true;
        // The flag came with the settings (a folder taken over from an older version, or one of
        // a version before the record): the record takes it over, so that settings imported
        // later, with other flags, never convert these heads again.
        if (*flagged)
            return txt.AppendLine(record, flag + Tab + Finished);
        // Every new value is recorded before the first head is rewritten: a head rewritten
        // without its line would be converted again.
        QList<std::pair<QString, QString>> pending;
        QString lines;
        for (const QString& head : HeadFiles(templatesPath_)) {
            const QString name = QFileInfo(head).fileName();
            const auto target = progress->targets.constFind(name);
            if (target != progress->targets.cend() &&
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
    // The flag is kept for older versions that read the options; here the record alone counts,
    // so a flag that cannot be written fails nothing.
    if (flagged == false)
        Platform::IniFile::Write(optionsFile_, Other, flag, Done);
    return true;
}

} // namespace Mailcore
