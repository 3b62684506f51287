#pragma once

#include <QString>
#include <QStringList>

namespace Mailcore {

// The recipient entries the user has used (prompts.dll, ANSI, one per line, in the order of
// adding): the source of the recipient boxes' suggestions.
class InputPrompts {
public:
    // The non-blank lines as read, spaces kept; empty for a missing file.
    static QStringList Read(const QString& file);
    // Appends each comma-separated entry of the three recipient texts that no line equals
    // exactly. Line breaks count as blanks. False when an append failed.
    static bool Save(const QString& file, const QString& to, const QString& cc, const QString& bcc);

    // Blank means spaces only.
    static bool IsBlank(const QString& text);
    static QString TrimSpaces(const QString& text);
};

} // namespace Mailcore
