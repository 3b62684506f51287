#include "mailcore/transfer/ClearPasswords.h"

#include "mailcore/data/PasswordField.h"
#include "platform/charset/Ansi.h"
#include "platform/ini/IniDocument.h"

#include <QStringList>

namespace Mailcore {

namespace {

constexpr qsizetype PasswordField5 = 5;

} // namespace

std::optional<QString> ClearPasswords::Line(const QString& line) {
    QStringList fields = line.split(u'\t');
    const QString field = fields.value(PasswordField5);
    // Empty, sealed, or protected in the form before the prefix: nothing to do.
    if (fields.size() <= PasswordField5 || field.isEmpty() ||
        field.startsWith(PasswordField::Prefix) || PasswordField::Read(field) != field)
        return line;
    if (const auto known = sealed_.constFind(line); known != sealed_.constEnd())
        return *known;
    const auto protectedField = PasswordField::Protect(field);
    if (!protectedField)
        return std::nullopt;
    fields[PasswordField5] = *protectedField;
    return sealed_.insert(line, fields.join(u'\t')).value();
}

std::optional<QByteArray> ClearPasswords::RecordFile(const QByteArray& bytes) {
    QByteArray out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        QByteArray line = bytes.mid(start, end - start);
        start = end;
        QByteArray ending;
        while (line.endsWith('\n') || line.endsWith('\r')) {
            ending.prepend(line.back());
            line.chop(1);
        }
        const auto sealed = Line(Platform::Ansi::Decode(line));
        if (!sealed)
            return std::nullopt;
        out += Platform::Ansi::Encode(*sealed) + ending;
    }
    return out;
}

std::optional<QByteArray> ClearPasswords::OptionsFile(const QByteArray& bytes) {
    Platform::IniDocument document(Platform::Ansi::Decode(bytes));
    bool changed = false;
    for (const char* section : {"SMTP Account", "Proxy Server"}) {
        const auto value = document.Value(QLatin1String(section), QStringLiteral("Default"));
        if (!value || value->isEmpty())
            continue;
        const auto sealed = Line(*value);
        if (!sealed)
            return std::nullopt;
        if (*sealed != *value) {
            document.SetValue(QLatin1String(section), QStringLiteral("Default"), *sealed);
            changed = true;
        }
    }
    return changed ? Platform::Ansi::Encode(document.ToText()) : bytes;
}

} // namespace Mailcore
