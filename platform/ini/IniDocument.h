#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// The lines of a profile file and the Windows rules for finding and setting a key in them.
// Lines that are no key of the sought section are kept exactly as they are. A line ends at CR LF,
// LF or a lone CR. Finding a key reads each line once, without copying it.
class IniDocument {
public:
    explicit IniDocument(const QString& text = QString());

    // The raw value of the key in the first section of that name: blanks around it removed,
    // nothing else. No value for a missing section or key.
    std::optional<QString> Value(const QString& section, const QString& key) const;

    // Replaces the key's value, or adds the key at the end of the section, or the section at
    // the end of the file.
    void SetValue(const QString& section, const QString& key, const QString& value);

    // Every line followed by CR LF.
    QString ToText() const;

    // The length of the longest line, in characters.
    qsizetype LongestLine() const;

private:
    struct Range {
        qsizetype header;
        qsizetype end; // one past the section's last line
    };
    std::optional<Range> FindSection(const QString& section) const;
    std::optional<qsizetype> FindKey(const Range& range, const QString& key) const;

    QString text_;
    QStringList lines_;
};

} // namespace Platform
