#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace Mailcore {

// Seals the clear password fields (an older version's records) of the account and proxy lines
// one import brings in. The same clear line always becomes the same sealed line, so an options
// file's default that named a record still names it. Nothing when a password cannot be
// protected; no clear password is then written.
class ClearPasswords {
public:
    // One account or proxy line (the password is the sixth field of both).
    std::optional<QString> Line(const QString& line);
    // A whole record file, each line as by Line; line ends and a byte-order mark kept.
    std::optional<QByteArray> RecordFile(const QByteArray& bytes);
    // An options file whose account and proxy defaults are record lines.
    std::optional<QByteArray> OptionsFile(const QByteArray& bytes);

private:
    QHash<QString, QString> sealed_;
};

} // namespace Mailcore
