#pragma once

#include <QString>
#include <QStringList>

namespace Mailcore {

// The macros file: one MacroEntry per line, "{name}", value, category and kind ("D" built-in,
// "U" the user's), separated by Tabs.
class MacroStore {
public:
    static constexpr int MinLineQty = 10;

    explicit MacroStore(QString macrosFile);

    // The twenty lines a new macros file starts with, in their order.
    static QStringList DefaultLines();
    // A value of nothing but spaces counts as no value.
    static bool IsBlank(const QString& value);

    // Tops the file up with the default lines when it holds fewer than nine complete lines,
    // then gives the captions of the macro menu's items in file order: every line of at least
    // four fields except a "U" line with a blank value.
    QStringList LoadMacroMenu() const;
    // The top-up alone, in one rewrite; False when the file could not be written.
    bool TopUp() const;

    // Fills the blank "{My First Name}", "{My Last Name}", "{My Full Name}" and
    // "{My Email Address}" lines from the default account line (display name field 6, address
    // field 7); a refreshed line moves to the end of the file. A line shorter than eight fields
    // changes nothing; a missing macro line counts as blank. One rewrite; False when it failed.
    bool UpdateMyMacros(const QString& defaultAccountLine) const;

private:
    QString file_;
};

} // namespace Mailcore
