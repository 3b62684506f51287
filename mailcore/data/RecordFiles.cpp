#include "mailcore/data/RecordFiles.h"

#include "foundation/APIFuns.h"
#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/RecordField.h"
#include "platform/ini/IniFile.h"

#include <optional>

namespace Mailcore {

namespace {

const QString Tab = QStringLiteral("\t");

bool writeOption(const QString& section, const QString& key, const QString& value) {
    return ErrorPolicy::Check(
        Fundal::APIFuns().WriteIni(DataFolders::Paths().psOptionsFile, section, key, value),
        QStringLiteral("write option ") + section + u'/' + key);
}

void deleteLines(const QString& file, const QString& content, const QString& separator = {},
                 qint16 field = 0) {
    ErrorPolicy::Check(Fundal::TxtFile().DeleteLine(file, content, separator, field),
                       QStringLiteral("rewrite ") + file);
}

// Replaces the old line by the new one in one rewrite; nothing when the password cannot be
// protected or the file cannot be rewritten, so no caller shows or defaults a line that is not
// stored. An empty old line is no record, and must not turn blank lines into copies of the new
// one.
std::optional<QString> editLine(const QString& file, const QString& oldLine,
                                const std::optional<QString>& newLine) {
    if (!ErrorPolicy::Check(newLine.has_value(), QStringLiteral("protect the password")))
        return std::nullopt;
    if (!oldLine.isEmpty() &&
        !ErrorPolicy::Check(Fundal::TxtFile().ModifyLine(file, oldLine, *newLine),
                            QStringLiteral("rewrite ") + file))
        return std::nullopt;
    return newLine;
}

// A record file whose default is a whole line, kept under "Default" of its options section
// and in one slot of the loaded options.
struct DefaultedFile {
    const QString& file;
    QString section;
    QString& slot;
};

// The new line is made only for an edit: making it protects the password.
template <typename MakeLine>
QString saveWithDefault(const DefaultedFile& target, const QString& mode, const QString& record,
                        MakeLine makeLine, const QString& oldLine) {
    if (mode == QLatin1String("D")) {
        deleteLines(target.file, record);
        return {};
    }
    const std::optional<QString> line = editLine(target.file, oldLine, makeLine());
    if (!line)
        return {};
    // The record file first, the default second: a default naming a line that a crash kept out
    // of the file reads as no default (Options::ReadKey).
    if (mode == QLatin1String("ED")) {
        if (!writeOption(target.section, QStringLiteral("Default"), *line))
            return {};
        target.slot = *line;
    }
    return *line;
}

} // namespace

QString RecordFiles::SaveSMTPAccount(const QString& Mode, const QString& Record,
                                     const SMTPAccount& Dialog, const QString& OldLine) {
    return saveWithDefault(
        {DataFolders::Paths().psSMTPFile, QStringLiteral("SMTP account"),
         Options::Shared().psSMTPOpt[0]},
        Mode, Record, [&] { return Dialog.ToLine(); }, OldLine);
}

QString RecordFiles::SaveProxy(const QString& Mode, const QString& Record,
                               const ProxyServer& Dialog, const QString& OldLine) {
    return saveWithDefault(
        {DataFolders::Paths().psProxyFile, QStringLiteral("Proxy Server"),
         Options::Shared().psProxyOpt[1]},
        Mode, Record, [&] { return Dialog.ToLine(); }, OldLine);
}

QString RecordFiles::SaveSender(const QString& Mode, const QString& Key, const CustomSender& Dialog,
                                const CustomSender& OldRow) {
    const QString& file = DataFolders::Paths().psSendersFile;
    if (Mode == QLatin1String("D")) {
        deleteLines(file, Key, Tab, 1);
        return {};
    }
    const std::optional<QString> line = editLine(file, OldRow.RowLine(), Dialog.ToLine());
    if (!line)
        return {};
    if (Mode == QLatin1String("ED")) {
        const QString name = RecordField::Trimmed(Dialog.DispName);
        const QString address = RecordField::Trimmed(Dialog.EmailAddr);
        if (!ErrorPolicy::Check(WriteDefaultSender(name, address),
                                QStringLiteral("write option Sender/Default")))
            return {};
    }
    return *line;
}

bool RecordFiles::WriteDefaultSender(const QString& name, const QString& address) {
    if (!Platform::IniFile::Write(DataFolders::Paths().psOptionsFile, QStringLiteral("Sender"),
                                  {{QStringLiteral("Default.DispName"), name},
                                   {QStringLiteral("Default.EmailAddr"), address}}))
        return false;
    Options::Shared().pDefaultSender->DispName(name);
    Options::Shared().pDefaultSender->EmailAddr(address);
    return true;
}

} // namespace Mailcore
