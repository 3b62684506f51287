#pragma once

#include <QColor>
#include <QPalette>

namespace Lumitext {

// Colours as hosts store them: 0x00BBGGRR, or a system colour (high bit set) whose low byte
// names a role of the current palette. Stored values stay unresolved.
class OleColor {
public:
    static constexpr quint32 WindowBackground = 0x80000005;
    static constexpr quint32 WindowText = 0x80000008;
    static constexpr quint32 ButtonFace = 0x8000000F;

    static bool IsSystem(quint32 value) { return (value & 0x80000000u) != 0; }
    static QColor Resolve(quint32 value, const QPalette& palette);
};

} // namespace Lumitext
