#pragma once

#include <QString>

namespace Mailcore {

// The user's own settings file in the config folder: addresses and presets that were fixed in
// the program before. Every key has a built-in default, used while the file does not set it.
class UserSettings {
public:
    static constexpr auto Section = "Settings";

    // The value of Key from the file, or its built-in default when the file lacks it or it is
    // blank; empty for a key without a default.
    static QString Value(const QString& key);

    // The built-in default of Key; empty when there is none.
    static QString Default(const QString& key);

    // ~/.config/Zelo/Korb/settings.ini
    static QString FilePath();
};

} // namespace Mailcore
