#pragma once

#include <QString>

namespace Mailcore {

// The True/False values of the options file and of template heads, as a user may also type them
// by hand: any letter case reads the same. The programs write "True" and "False".
class OptionFlag {
public:
    static bool IsTrue(const QString& value);

    // A flag key's value in the spelling the programs write and compare ("True", "False"); the
    // value of any other key, or one that is neither word, as it is.
    static QString Spelled(const QString& section, const QString& key, const QString& value);
};

} // namespace Mailcore
