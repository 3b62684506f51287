#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace Lumitext {

// What a box asks of the form that holds it: whether the form runs (user mode) or is being
// designed, the form's font for a new box, and the unit of the form's coordinates.
class AmbientHost {
public:
    virtual ~AmbientHost() = default;
    // None when the form cannot tell; a box then counts as being designed.
    virtual std::optional<bool> UserMode() const = 0;
    virtual QFont Font() const = 0;
    // "Twip", "Point", "Pixel", "Character", "Inch", "Millimeter", "Centimeter" or "User".
    virtual QString ScaleUnits() const = 0;
    // Called for "User" units: the form is to measure in twips from now on.
    virtual void UseTwips() {}
};

// The host of a box that no form describes: a running form measuring in twips, with the
// application's font.
class RunningFormHost : public AmbientHost {
public:
    std::optional<bool> UserMode() const override { return true; }
    QFont Font() const override;
    QString ScaleUnits() const override { return QStringLiteral("Twip"); }
};

} // namespace Lumitext
