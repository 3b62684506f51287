/*
 * Seals clear passwords in account and proxy lines. Line protects the sixth tab-separated field
 * and caches each result in sealed_, keyed by the whole clear line. RecordFile and OptionsFile
 * both go through Line. When one object handles a record file and an options file, a Default that
 * repeats a record line is therefore sealed to the same text.
 */
#include "mailcore/transfer/ClearPasswords.h"

#include "mailcore/data/PasswordField.h"
#include "platform/charset/Ansi.h"
#include "platform/ini/IniDocument.h"
#include "platform/text/LineReader.h"
#include "platform/text/TextEncoding.h"

#include <QStringList>

namespace Mailcore {

namespace {

constexpr qsizetype PasswordField5 = 5;

} // namespace

// With "a\tb\tc\td\te\tpw", field 5 is "pw". A line with five fields or fewer gets an empty field
// from value() and is returned unchanged.
std::optional<QString> ClearPasswords::Line(const QString& line) {
    QStringList fields = line.split(u'\t');
    const QString field = fields.value(PasswordField5);
    // Empty, sealed, or protected in the form before the prefix: nothing to do.
    if (fields.size() <= PasswordField5 || field.isEmpty() ||
        field.startsWith(PasswordField::Prefix) || PasswordField::Read(field) != field)
        return line;
    // A line met before gets its cached sealed form again, so repeated clear lines become one
    // sealed line.
    if (const auto known = sealed_.constFind(line); known != sealed_.constEnd())
        return *known;
    const auto protectedField = PasswordField::Protect(field);
    // A failed Protect returns nothing, and each caller then passes nothing on.
    if (!protectedField)
        return std::nullopt;
    fields[PasswordField5] = *protectedField;
    return sealed_.insert(line, fields.join(u'\t')).value();
}

std::optional<QByteArray> ClearPasswords::RecordFile(const QByteArray& bytes) {
    // The byte-order mark is copied as is and left out of the line reading.
    const qsizetype bom = Platform::TextEncoding::Utf8BomSize(bytes);
    QByteArray out = bytes.first(bom);
    Platform::LineReader<QByteArrayView> lines(QByteArrayView(bytes).sliced(bom));
    qsizetype start = bom;
    for (QByteArrayView line; lines.Next(line);) {
        // next is the byte offset where the following line starts. Say a line "ab" starts at 0 and
        // ends with "\r\n": next is 4, and bytes 2 to 3 are copied below as its line end.
        const qsizetype next = bom + lines.Position();
        const QString text = Platform::Ansi::Decode(line.toByteArray());
        const auto sealed = Line(text);
        if (!sealed)
            return std::nullopt;
        // A line without a clear password keeps its bytes, its line end always.
        out += *sealed == text ? line.toByteArray() : Platform::Ansi::Encode(*sealed);
        out += QByteArrayView(bytes).sliced(start + line.size(), next - start - line.size());
        start = next;
    }
    return out;
}

std::optional<QByteArray> ClearPasswords::OptionsFile(const QByteArray& bytes) {
    Platform::IniDocument document(Platform::Ansi::Decode(bytes));
    bool changed = false;
    // The Default value in each of these sections is a whole record line.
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
    // When nothing was sealed, the original bytes are returned untouched, formatting included.
    return changed ? Platform::Ansi::Encode(document.ToText()) : bytes;
}

} // namespace Mailcore
