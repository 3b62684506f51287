/*
 * Turns the SMTP Account and Proxy Server sections of an older options file into Tab-separated
 * record lines, and strips their clear Passwd keys from the file's bytes. Each line is read key by
 * key through IniFile and checked for a usable address. It is then passed to finish, which
 * protects the password and blanks the other fields.
 */
#include "mailcore/transfer/OlderOptions.h"

#include "mailcore/data/OptionFlag.h"
#include "mailcore/data/PasswordField.h"
#include "mailcore/data/ProxyServer.h"
#include "mailcore/data/RecordField.h"
#include "mailcore/data/SMTPAccount.h"
#include "platform/ini/IniFile.h"
#include "platform/text/LineReader.h"
#include "platform/text/TextEncoding.h"

#include <QStringList>

namespace Mailcore {
namespace {

// An address of fewer than four characters yields the default Converted, whose outcome is None.
constexpr qsizetype AddressMinimum = 4;

// Maps the older flag to Y or N through OptionFlag::IsTrue; any value it does not accept becomes
// N.
QString yesNo(const QString& value) {
    return OptionFlag::IsTrue(value) ? QStringLiteral("Y") : QStringLiteral("N");
}

// Section and key names are compared without regard to letter case.
bool SameName(QByteArrayView name, const char* wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

QString OlderOptions::read(const char* section, const char* key) const {
    return Platform::IniFile::Read(file_, QString::fromLatin1(section), QString::fromLatin1(key));
}

OlderOptions::Converted OlderOptions::finish(QStringList fields, qsizetype passwordField) {
    // Protect runs before any blanking, so a failure returns Unprotected with no line built.
    const auto password = PasswordField::Protect(fields[passwordField]);
    if (!password)
        return {Outcome::Unprotected, {}};
    // A Tab or line break in an older value would split the record; the protected password
    // has none.
    for (QString& field : fields)
        field = RecordField::Blanked(field);
    // Put back after the loop, so the field holds exactly what Protect returned.
    fields[passwordField] = *password;
    return {Outcome::Line, fields.join(u'\t')};
}

OlderOptions::Converted OlderOptions::SMTPAccountLine() const {
    const char* s = AccountSection;
    const QString address = read(s, "Address");
    if (address.size() < AddressMinimum)
        return {};
    // Index 5 is Passwd: Address, Port, SSL, Auth, User, then Passwd.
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
    // Index 5 is Passwd here as well: Protocol, Address, Port, Auth, User, then Passwd.
    return finish({read(s, "Protocol"), address, read(s, "Port"), yesNo(read(s, "Auth")),
                   read(s, "User"), read(s, "Passwd"), QString(ProxyServer::EndMark)},
                  5);
}

QByteArray OlderOptions::WithoutPasswords(const QByteArray& optionsBytes) {
    // A UTF-8 byte order mark is copied as it is and kept out of the parsing, so a first header
    // still starts with "[".
    const qsizetype bom = Platform::TextEncoding::Utf8BomSize(optionsBytes);
    const QByteArrayView body = QByteArrayView(optionsBytes).sliced(bom);
    QByteArray kept = optionsBytes.first(bom);
    Platform::LineReader<QByteArrayView> lines(body);
    bool inSection = false;
    qsizetype start = 0;
    for (QByteArrayView line; lines.Next(line);) {
        // whole runs from the previous position to the reader's new one, the line with its end, so
        // each kept line keeps its own line end.
        const QByteArrayView whole = body.sliced(start, lines.Position() - start); // with its end
        start = lines.Position();
        const QByteArrayView text = line.trimmed();
        // A section header as the profile reader takes it: "[", then up to the last "]".
        const qsizetype close = text.startsWith('[') ? text.lastIndexOf(']') : -1;
        // close > 0 needs "[" and a later "]". E.g. "[ SMTP Account ]" gives the name SMTP Account
        // after trimming. Any other header clears inSection.
        if (close > 0) {
            const QByteArrayView name = text.sliced(1, close - 1).trimmed();
            inSection = SameName(name, AccountSection) || SameName(name, ProxySection);
        } else if (inSection && text.contains('=') &&
                   SameName(text.first(text.indexOf('=')).trimmed(), "Passwd")) {
            continue;
        }
        kept += whole;
    }
    return kept;
}

} // namespace Mailcore
