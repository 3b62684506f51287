#include "mailcore/transfer/OlderOptions.h"

#include "mailcore/data/PasswordField.h"
#include "mailcore/data/ProxyServer.h"
#include "mailcore/data/RecordField.h"
#include "mailcore/data/SMTPAccount.h"
#include "platform/ini/IniFile.h"

#include <QStringList>

namespace Mailcore {
namespace {

constexpr qsizetype AddressMinimum = 4;

QString yesNo(const QString& value) {
    return value == u"True" ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

QString OlderOptions::read(const char* section, const char* key) const {
    return Platform::IniFile::Read(file_, QString::fromLatin1(section), QString::fromLatin1(key));
}

OlderOptions::Converted OlderOptions::finish(QStringList fields, qsizetype passwordField) {
    const auto password = PasswordField::Protect(fields[passwordField]);
    if (!password)
        return {Outcome::Unprotected, {}};
    // A Tab or line break in an older value would split the record; the protected password
    // has none.
    for (QString& field : fields)
        field = RecordField::Blanked(field);
    fields[passwordField] = *password;
    return {Outcome::Line, fields.join(u'\t')};
}

OlderOptions::Converted OlderOptions::SMTPAccountLine() const {
    const char* s = AccountSection;
    const QString address = read(s, "Address");
    if (address.size() < AddressMinimum)
        return {};
    return finish({address, read(s, "Port"), yesNo(read(s, "SSL")), yesNo(read(s, "Auth")),
                   read(s, "User"), read(s, "Passwd"), read(s, "Disp"), read(s, "Email"),
                   read(s, "ReceiverDisp"), read(s, "ReceiverEmail"),
                   QString(SMTPAccount::EndMark)},
                  5);
}

OlderOptions::Converted OlderOptions::ProxyServerLine() const {
    const char* s = ProxySection;
    const QString address = read(s, "Address");
    if (address.size() < AddressMinimum)
        return {};
    return finish({read(s, "Protocol"), address, read(s, "Port"), yesNo(read(s, "Auth")),
                   read(s, "User"), read(s, "Passwd"), QString(ProxyServer::EndMark)},
                  5);
}

QByteArray OlderOptions::WithoutPasswords(const QByteArray& optionsBytes) {
    QByteArray kept;
    bool inSection = false;
    qsizetype start = 0;
    while (start < optionsBytes.size()) {
        qsizetype end = optionsBytes.indexOf('\n', start);
        end = end < 0 ? optionsBytes.size() : end + 1;
        const QByteArray line = optionsBytes.mid(start, end - start);
        start = end;
        const QByteArray text = line.trimmed();
        if (text.startsWith('[')) {
            const QByteArray name = text.mid(1, text.indexOf(']') - 1).trimmed().toLower();
            inSection = name == QByteArray(AccountSection).toLower() ||
                        name == QByteArray(ProxySection).toLower();
        } else if (inSection && text.contains('=') &&
                   text.left(text.indexOf('=')).trimmed().toLower() == "passwd") {
            continue;
        }
        kept += line;
    }
    return kept;
}

} // namespace Mailcore
