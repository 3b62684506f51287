#include "mailcore/data/RecordFiles.h"

#include "foundation/APIFuns.h"
#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/RecordField.h"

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

// Replaces the old line by the new one; a password that cannot be protected stops the edit.
// An empty old line is no record, and must not turn blank lines into copies of the new one.
std::optional<QString> editLine(const QString& file, const QString& oldLine,
                                const std::optional<QString>& newLine) {
    if (!ErrorPolicy::Check(newLine.has_value(), QStringLiteral("protect the password")))
        return std::nullopt;
    if (!oldLine.isEmpty())
        ErrorPolicy::Check(Fundal::TxtFile().ModifyLine(file, oldLine, *newLine),
                           QStringLiteral("rewrite ") + file);
    return newLine;
}

} // namespace

QString RecordFiles::SaveSMTPAccount(const QString& Mode, const QString& Record,
                                     const SMTPAccount& Dialog, const QString& OldLine) {
    const QString& file = DataFolders::Paths().psSMTPFile;
    if (Mode == QLatin1String("D")) {
        deleteLines(file, Record);
        return {};
    }
    const std::optional<QString> line = editLine(file, OldLine, Dialog.ToLine());
    if (!line)
        return {};
    if (Mode == QLatin1String("ED")) {
        writeOption(QStringLiteral("SMTP account"), QStringLiteral("Default"), *line);
        Options::Shared().psSMTPOpt[0] = *line;
    }
    return *line;
}

QString RecordFiles::SaveProxy(const QString& Mode, const QString& Record,
                               const ProxyServer& Dialog, const QString& OldLine) {
    const QString& file = DataFolders::Paths().psProxyFile;
    if (Mode == QLatin1String("D")) {
        deleteLines(file, Record);
        return {};
    }
    const std::optional<QString> line = editLine(file, OldLine, Dialog.ToLine());
    if (!line)
        return {};
    if (Mode == QLatin1String("ED")) {
        writeOption(QStringLiteral("Proxy Server"), QStringLiteral("Default"), *line);
        Options::Shared().psProxyOpt[1] = *line;
    }
    return *line;
}

QString RecordFiles::SaveSender(const QString& Mode, const QString& Key, const CustomSender& Dialog,
                                const CustomSender& OldRow) {
    const QString& file = DataFolders::Paths().psSendersFile;
    if (Mode == QLatin1String("D")) {
        deleteLines(file, Key, Tab, 1);
        return {};
    }
    const QString line = *editLine(file, OldRow.RowLine(), Dialog.ToLine());
    if (Mode == QLatin1String("ED")) {
        const QString name = RecordField::Trimmed(Dialog.DispName);
        const QString address = RecordField::Trimmed(Dialog.EmailAddr);
        writeOption(QStringLiteral("Sender"), QStringLiteral("Default.DispName"), name);
        writeOption(QStringLiteral("Sender"), QStringLiteral("Default.EmailAddr"), address);
        Options::Shared().pDefaultSender->DispName(name);
        Options::Shared().pDefaultSender->EmailAddr(address);
    }
    return line;
}

} // namespace Mailcore
