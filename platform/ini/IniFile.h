#pragma once

#include "platform/ini/IniDocument.h"

#include <QList>
#include <QString>

#include <optional>

#include <utility>

namespace Platform {

// Profile (INI) files with the Windows profile-string semantics: sections and keys match
// without regard to case, values are trimmed and lose one pair of enclosing quotes. A value
// reads whole, however long; a file with a line longer than TextLimit::MaxLineBytes is refused
// (every key reads as empty, the refusal goes to standard error) and such a line is never
// written. A write rewrites the whole file atomically and keeps every other line where it was.
class IniFile {
public:
    // The value, or the empty text for a missing or refused file, a missing section or key.
    static QString Read(const QString& fileName, const QString& section, const QString& key);

    // The file read once for several keys; nothing for a file that cannot be read or is
    // refused.
    static std::optional<IniDocument> Load(const QString& fileName);
    // A value of a loaded file, under the same rules as Read.
    static QString Read(const IniDocument& document, const QString& section, const QString& key);

    // Creates the file and the section when missing, replaces an existing value; line breaks in
    // any argument become blanks. False when the file could not be written or a line would
    // exceed the limit.
    static bool Write(const QString& fileName, const QString& section, const QString& key,
                      const QString& value);

    using KeyValues = QList<std::pair<QString, QString>>;
    // Several keys of one section in one replacement, in the given order, under the same rules:
    // a reader sees all of them or none.
    static bool Write(const QString& fileName, const QString& section, const KeyValues& values);
};

} // namespace Platform
