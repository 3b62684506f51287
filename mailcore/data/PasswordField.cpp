/*
 * Turns passwords into sealed record fields and back with the platform data-protection key.
 * Protect refuses while the key file is there but unusable. Read opens prefixed fields only under
 * the current key id, and treats unprefixed fields as older protected Base64 or else as clear
 * text. Problems go to a replaceable reporter at most once per message key until ResetReports.
 * Clear bytes are wiped once converted.
 */
#include "mailcore/data/PasswordField.h"

#include "mailcore/data/Tips.h"
#include "platform/dataprotect/DataProtect.h"
#include "platform/files/StoredFile.h"

#include <QSet>

#include <cstdio>

namespace Mailcore {

namespace {

using Platform::DataProtect;

// Function-local statics, created on first use; SetReporter replaces this same object, which
// reportOnce then calls.
PasswordField::Reporter& reporter() {
    static PasswordField::Reporter report = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    };
    return report;
}

QSet<QString>& reported() {
    static QSet<QString> keys;
    return keys;
}

// The key is recorded before reporting, so each shows once; the tip text is shown, or the key
// itself when Tips has none.
void reportOnce(const QString& key) {
    if (key.isEmpty() || reported().contains(key))
        return;
    reported().insert(key);
    const QString text = Tips::GetTip(key);
    reporter()(text.isEmpty() ? key : text);
}

// The message key of an unusable key file, or nothing when it is usable or missing.
QString keyProblem(DataProtect::KeyState state) {
    // Missing and Usable give no problem, so Protect goes on to seal under a newly made key.
    switch (state) {
    case DataProtect::KeyState::WrongMode:
    case DataProtect::KeyState::WrongSize:
    case DataProtect::KeyState::Unreadable:
        return QStringLiteral("PASSWORD_KEY_BAD");
    default:
        return {};
    }
}

// A field written before fields carried the prefix: protected bytes as plain Base64.
std::optional<QString> openUnprefixed(const QString& field) {
    // A non-ASCII character rules out Base64, so Read returns the field as clear text.
    for (const QChar c : field) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Valid Base64 that cannot be unprotected is likewise taken as clear text.
    auto clear = DataProtect::Unprotect(*decoded);
    if (!clear)
        return std::nullopt;
    const QString password = QString::fromUtf8(*clear);
    DataProtect::Wipe(*clear);
    return password;
}

} // namespace

std::optional<QString> PasswordField::Protect(const QString& password) {
    // An empty password returns an empty field before the key state is consulted.
    if (password.isEmpty())
        return QString();
    const DataProtect::KeyState state = DataProtect::State();
    if (const QString problem = keyProblem(state); !problem.isEmpty()) {
        reportOnce(problem);
        return std::nullopt;
    }
    // A missing key is made anew, also while fields sealed under a lost or foreign key are
    // stored: those stay as they are (and read as empty) until the user types them again.
    QByteArray clear = password.toUtf8();
    const QByteArray sealed = DataProtect::Protect(clear);
    DataProtect::Wipe(clear);
    const QString id = DataProtect::KeyId();
    // Fails when protection gave no bytes or the key has no id.
    if (sealed.isEmpty() || id.isEmpty())
        return std::nullopt;
    // Example: id "k1" and sealed bytes "abc" give "sealed1:k1:YWJj".
    return Prefix + id + u':' + QString::fromLatin1(sealed.toBase64());
}

QString PasswordField::Read(const QString& field) {
    if (!field.startsWith(Prefix))
        return openUnprefixed(field).value_or(field);
    const DataProtect::KeyState state = DataProtect::State();
    if (state != DataProtect::KeyState::Usable) {
        reportOnce(state == DataProtect::KeyState::Missing ? QStringLiteral("PASSWORD_KEY_MISSING")
                                                           : keyProblem(state));
        return {};
    }
    const QString rest = field.mid(Prefix.size());
    // With no colon this is -1 and with an empty id 0; both fail the colon > 0 test below.
    const qsizetype colon = rest.indexOf(u':');
    const auto decoded = QByteArray::fromBase64Encoding(rest.mid(colon + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Opening needs a nonempty id equal to the current key's, valid Base64 and a successful
    // unprotect; any failure reports PASSWORD_UNREADABLE.
    auto clear = colon > 0 && rest.left(colon) == DataProtect::KeyId() && decoded
                     ? DataProtect::Unprotect(*decoded)
                     : std::nullopt;
    if (!clear) {
        reportOnce(QStringLiteral("PASSWORD_UNREADABLE"));
        return {};
    }
    const QString password = QString::fromUtf8(*clear);
    DataProtect::Wipe(*clear);
    return password;
}

QString PasswordField::KeyUnread(const QString& field) {
    // Only prefixed fields depend on the key file, so every other field gives empty.
    if (!field.startsWith(Prefix))
        return {};
    return Platform::StoredFile::Problem(DataProtect::KeyFile(), Platform::StoredFile::Kind::Key);
}

void PasswordField::SetReporter(Reporter report) {
    reporter() = std::move(report);
}

void PasswordField::ResetReports() {
    reported().clear();
}

} // namespace Mailcore
