#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace Platform {

// Profile (INI) files with the Windows profile-string semantics: sections and keys match
// without regard to case, values are trimmed and lose one pair of enclosing quotes, a value
// reads at most MaxValueLength characters. A write rewrites the whole file atomically and keeps
// every other line where it was.
class IniFile {
public:
    static constexpr int MaxValueLength = 65534;

    // The value, or the empty text for a missing file, section or key.
    static QString Read(const QString& fileName, const QString& section, const QString& key);

    // Creates the file and the section when missing, replaces an existing value; line breaks in
    // any argument become blanks. False when the file could not be written.
    static bool Write(const QString& fileName, const QString& section, const QString& key,
                      const QString& value);

    using KeyValues = QList<std::pair<QString, QString>>;
    // Several keys of one section in one replacement, in the given order, under the same rules:
    // a reader sees all of them or none.
    static bool Write(const QString& fileName, const QString& section, const KeyValues& values);
};

} // namespace Platform
