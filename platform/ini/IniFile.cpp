#include "platform/ini/IniFile.h"

#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFile.h"
#include "platform/ini/IniDocument.h"

#include <QFile>
#include <QRegularExpression>

namespace Platform {
namespace {

IniDocument Load(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument();
    return IniDocument(Ansi::Decode(file.readAll()));
}

// Profile values are one line each: a line break inside would start a line of its own.
QString OneLine(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString line = text;
    return line.replace(lineBreak, QStringLiteral(" "));
}

QString Unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString IniFile::Read(const QString& fileName, const QString& section, const QString& key) {
    const auto value = Load(fileName).Value(section, key);
    if (!value)
        return {};
    return Unquoted(*value).left(MaxValueLength).trimmed();
}

bool IniFile::Write(const QString& fileName, const QString& section, const QString& key,
                    const QString& value) {
    return Write(fileName, section, KeyValues{{key, value}});
}

bool IniFile::Write(const QString& fileName, const QString& section, const KeyValues& values) {
    // Read afresh under the lock, so a key another process wrote meanwhile stays.
    return AtomicFile::Update(fileName, [&](const std::optional<QByteArray>& current) {
        IniDocument document(current ? Ansi::Decode(*current) : QString());
        for (const auto& [key, value] : values)
            document.SetValue(OneLine(section), OneLine(key), OneLine(value));
        return std::optional<QByteArray>(Ansi::Encode(document.ToText()));
    });
}

} // namespace Platform
