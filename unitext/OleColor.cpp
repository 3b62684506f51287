#include "unitext/OleColor.h"

namespace Lumitext {
namespace {

// System colour indexes of the stored forms, by the palette role that plays their part here.
QPalette::ColorRole RoleOf(quint32 index, QPalette::ColorGroup& group) {
    group = QPalette::Active;
    switch (index) {
    case 0:  // scroll bar
    case 15: // button face
        return QPalette::Button;
    case 1:  // desktop
    case 2:  // active caption
    case 3:  // inactive caption
    case 4:  // menu
    case 12: // application work space
        return QPalette::Window;
    case 5: // window
        return QPalette::Base;
    case 6:  // window frame
    case 21: // 3D dark shadow
        return QPalette::Shadow;
    case 7: // menu text
    case 9: // caption text
        return QPalette::WindowText;
    case 8: // window text
        return QPalette::Text;
    case 13: // highlight
        return QPalette::Highlight;
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 16: // button shadow
        return QPalette::Dark;
    case 17: // grey text
        group = QPalette::Disabled;
        return QPalette::Text;
    case 18: // button text
        return QPalette::ButtonText;
    case 19: // inactive caption text
        group = QPalette::Inactive;
        return QPalette::WindowText;
    case 20: // button highlight
        return QPalette::Light;
    case 22: // 3D light
        return QPalette::Midlight;
    case 23: // tool tip text
        return QPalette::ToolTipText;
    case 24: // tool tip background
        return QPalette::ToolTipBase;
    case 26: // hot-tracked item
        return QPalette::Link;
    default:
        return QPalette::Base;
    }
}

} // namespace

QColor OleColor::Resolve(quint32 value, const QPalette& palette) {
    if (IsSystem(value)) {
        QPalette::ColorGroup group;
        const QPalette::ColorRole role = RoleOf(value & 0xFFu, group);
        return palette.color(group, role);
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace Lumitext
