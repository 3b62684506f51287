#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>

namespace Lumitext {

// A font as hosts store it. The character set has no Qt counterpart; it is kept as a number
// so a stored font comes back as it went in.
struct FontObject {
    QString Name;
    double Size = 0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int Weight = 400;
    int Charset = 0;

    QFont ToQFont() const;
    static FontObject FromQFont(const QFont& font, int charset = 0);
    bool operator==(const FontObject&) const = default;
};

} // namespace Lumitext

Q_DECLARE_METATYPE(Lumitext::FontObject)
