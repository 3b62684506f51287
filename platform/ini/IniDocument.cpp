#include "platform/ini/IniDocument.h"

#include <QRegularExpression>

namespace Platform {
namespace {

// The name of a section header line "[name]", or nothing for another line.
std::optional<QString> SectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

// The key of a line "key=value" (a line without "=" is a key without a value); nothing for a
// blank line or a comment.
std::optional<QString> KeyName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || SectionName(line))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    return equals < 0 ? trimmed : trimmed.left(equals).trimmed();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument::IniDocument(const QString& text) {
    // Files written by other tools may end their lines with LF or a lone CR.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r"));
    QString normalized = text;
    normalized.replace(lineEnd, QStringLiteral("\n"));
    if (normalized.endsWith(u'\n'))
        normalized.chop(1);
    if (!text.isEmpty())
        lines_ = normalized.split(u'\n');
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(*range, key);
    if (!index)
        return std::nullopt;
    const QString& line = lines_.at(*index);
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.mid(equals + 1).trimmed();
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const auto range = FindSection(section);
    if (!range) {
        lines_ << u'[' + section + u']' << key + u'=' + value;
        return;
    }
    if (const auto index = FindKey(*range, key)) {
        // The key keeps the spelling it has in the file.
        lines_[*index] = *KeyName(lines_.at(*index)) + u'=' + value;
        return;
    }
    qsizetype insertAt = range->end;
    while (insertAt - 1 > range->header && lines_.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    lines_.insert(insertAt, key + u'=' + value);
}

QString IniDocument::ToText() const {
    QString text;
    for (const QString& line : lines_)
        text += line + QStringLiteral("\r\n");
    return text;
}

std::optional<IniDocument::Range> IniDocument::FindSection(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_.at(i));
        if (!name || !SameName(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines_.size() && !SectionName(lines_.at(end)))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> IniDocument::FindKey(const Range& range, const QString& key) const {
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto name = KeyName(lines_.at(i));
        if (name && SameName(*name, key))
            return i;
    }
    return std::nullopt;
}

} // namespace Platform
