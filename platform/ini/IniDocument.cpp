/*
 * Holds profile text as lines that stay views into one stored copy, and finds and edits keys by
 * scanning them. FindSection gives the lines from the first header of a name up to the next
 * header, and FindKey gives the first matching key inside them. Value and SetValue build on both,
 * and ToText joins the lines with CR LF after each.
 */
#include "platform/ini/IniDocument.h"

#include "platform/text/LineReader.h"

namespace Platform {
namespace {

// The name of a section header line "[name]", or nothing for another line.
std::optional<QStringView> SectionName(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    // The last ']' closes the name, so "[ Main ] ; note" gives "Main" and "[a]b]" gives "a]b".
    const qsizetype close = trimmed.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed.sliced(1, close - 1).trimmed();
}

// The key of a line "key=value" (a line without "=" is a key without a value); nothing for a
// blank line or a comment.
std::optional<QStringView> KeyName(QStringView line) {
    const QStringView trimmed = line.trimmed();
    // A header is never read as a key, and a line starting with ';' is a comment.
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || SectionName(trimmed))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    return equals < 0 ? trimmed : trimmed.first(equals).trimmed();
}

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument::IniDocument(const QString& text) : text_(text) {
    // Lines that are not changed stay views into the text, so the document holds it once.
    LineReader<QStringView> lines(text_);
    // Unchanged lines share text_'s characters through fromRawData, so text_ must stay as it is
    // while lines_ uses them.
    for (QStringView line; lines.Next(line);)
        lines_ << QString::fromRawData(line.data(), line.size());
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(*range, key);
    if (!index)
        return std::nullopt;
    const QStringView line = lines_.at(*index);
    const qsizetype equals = line.indexOf(u'=');
    // A key line without "=" reads as the empty text, not as a missing key.
    return equals < 0 ? QString() : line.sliced(equals + 1).trimmed().toString();
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const auto range = FindSection(section);
    if (!range) {
        lines_ << u'[' + section + u']' << key + u'=' + value;
        return;
    }
    if (const auto index = FindKey(*range, key)) {
        // The key keeps the spelling it has in the file.
        lines_[*index] = KeyName(lines_.at(*index))->toString() + u'=' + value;
        return;
    }
    // Blank lines before the next header stay below the new key. With the header at 0, "a=1" at 1,
    // a blank at 2 and "[Next]" at 3, end is 3 and insertAt backs up to 2, so the blank moves to
    // 3.
    qsizetype insertAt = range->end;
    while (insertAt - 1 > range->header && QStringView(lines_.at(insertAt - 1)).trimmed().isEmpty())
        --insertAt;
    lines_.insert(insertAt, key + u'=' + value);
}

QString IniDocument::ToText() const {
    qsizetype size = 0;
    for (const QString& line : lines_)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines_)
        text.append(line).append(u"\r\n");
    return text;
}

qsizetype IniDocument::LongestLine() const {
    qsizetype longest = 0;
    for (const QString& line : lines_)
        longest = std::max(longest, line.size());
    return longest;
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
