/*
 * Reads and writes profile values through IniDocument. Reading loads the bytes with StoredFile,
 * refuses them when a line is over the TextLimit, decodes them with Ansi and drops one pair of
 * matching quotes. Writing sets every key inside the AtomicFile::Update callback on the bytes it
 * is given, then encodes the whole text.
 */
#include "platform/ini/IniFile.h"

#include "platform/charset/Ansi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/StoredFile.h"
#include "platform/text/TextLimit.h"

#include <QFile>

namespace Platform {
namespace {

// Profile values are one line each: a line break inside (CR LF, LF or CR) would start a line
// of its own, so each becomes a blank.
QString OneLine(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        // A CR LF pair becomes one blank, so "a\r\nb" gives "a b"; a lone CR or LF also becomes
        // one blank.
        line += c == u'\r' || c == u'\n' ? QChar(u' ') : c;
    }
    return line;
}

QStringView Unquoted(QStringView value) {
    // Only matching ends count: "'x'" gives x, while "\"x'" stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

std::optional<IniDocument> IniFile::Load(const QString& fileName) {
    const auto read = StoredFile::Read(fileName, StoredFile::Kind::Record);
    if (!read.Ok())
        return std::nullopt;
    const QByteArray& bytes = read.bytes;
    if (!TextLimit::LinesFit(bytes)) {
        TextLimit::Report(fileName);
        return std::nullopt;
    }
    return IniDocument(Ansi::Decode(bytes));
}

QString IniFile::Read(const IniDocument& document, const QString& section, const QString& key) {
    const auto value = document.Value(section, key);
    if (!value)
        return {};
    const QStringView unquoted = Unquoted(*value);
    // Blanks inside removed quotes are trimmed again, so "\" a \"" reads as "a"; an unquoted value
    // was already trimmed by Value.
    return unquoted.size() == value->size() ? *value : unquoted.trimmed().toString();
}

QString IniFile::Read(const QString& fileName, const QString& section, const QString& key) {
    // A missing or refused file reads as an empty document.
    return Read(Load(fileName).value_or(IniDocument()), section, key);
}

bool IniFile::Write(const QString& fileName, const QString& section, const QString& key,
                    const QString& value) {
    return Write(fileName, section, KeyValues{{key, value}});
}

bool IniFile::Write(const QString& fileName, const QString& section, const KeyValues& values) {
    bool tooLong = false;
    // Read afresh under the lock, so a key another process wrote meanwhile stays.
    const bool written =
        AtomicFile::Update(fileName, [&](const std::optional<QByteArray>& current) {
            // An existing file over the limit gets no new content; tooLong lets the refusal be
            // reported once Update has returned.
            if (current && !TextLimit::LinesFit(*current)) {
                tooLong = true;
                return std::optional<QByteArray>();
            }
            IniDocument document(current ? Ansi::Decode(*current) : QString());
            for (const auto& [key, value] : values)
                document.SetValue(OneLine(section), OneLine(key), OneLine(value));
            QByteArray bytes = Ansi::Encode(document.ToText());
            // Checked again after encoding, since a long new value can push its line over the
            // limit.
            if (!TextLimit::LinesFit(bytes)) {
                tooLong = true;
                return std::optional<QByteArray>();
            }
            return std::optional<QByteArray>(std::move(bytes));
        });
    if (tooLong)
        TextLimit::Report(fileName);
    return written;
}

} // namespace Platform
