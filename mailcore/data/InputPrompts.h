#pragma once

#include <QString>
#include <QStringList>

namespace Mailcore {

// The input prompts file: recipient entries the recipient boxes offer while the user types,
// one per line.
class InputPrompts {
public:
    explicit InputPrompts(QString promptsFile);

    // Appends every non-blank entry of the boxes (as the send takes them, trimmed) that the file
    // does not hold as a line yet, all in one write. A Tab or line break in an entry becomes a
    // blank. False when the file could not be read or written.
    bool SavePrompts(const QStringList& boxTexts) const;
    // The non-blank lines as stored, in file order.
    QStringList ReadPrompts() const;

    // A value as one line: Tabs and line breaks become blanks.
    static QString OneLine(QString value);

private:
    QString file_;
};

} // namespace Mailcore
