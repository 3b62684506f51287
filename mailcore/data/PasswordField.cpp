#include "mailcore/data/PasswordField.h"

#include "platform/dataprotect/DataProtect.h"

namespace Mailcore {

std::optional<QString> PasswordField::Protect(const QString& password) {
    if (password.isEmpty())
        return QString();
    const QByteArray sealed = Platform::DataProtect::Protect(password.toUtf8());
    if (sealed.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(sealed.toBase64());
}

QString PasswordField::Read(const QString& field) {
    for (const QChar c : field) {
        if (c.unicode() > 0x7F)
            return field;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return field;
    const auto clear = Platform::DataProtect::Unprotect(*decoded);
    return clear ? QString::fromUtf8(*clear) : field;
}

} // namespace Mailcore
