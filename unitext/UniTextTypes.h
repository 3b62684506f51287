#pragma once

#include <QList>
#include <QString>

// The box's enumerations; values are the numbers hosts store and pass.
namespace Lumitext {

namespace Appearance {
constexpr int Classic3D = 0; // the control draws the border, the editor is inset
constexpr int Windows3D = 1; // the editor has its own frame
} // namespace Appearance

namespace BorderStyle {
constexpr int NoBorder = 0;
constexpr int Flat3D = 1;
constexpr int ThreeD = 2;
} // namespace BorderStyle

namespace BomValue {
constexpr int NoBomAnsi = 0;
constexpr int NoBomUtf8 = 1;
constexpr int Utf16LittleEndian = 1200;
constexpr int Utf16BigEndian = 1201;
constexpr int Utf32LittleEndian = 12000;
constexpr int Utf32BigEndian = 12001;
constexpr int Utf7Bom = 65000;
constexpr int Utf8Bom = 65001;
} // namespace BomValue

namespace AutoBom {
constexpr int NoAutodetect = 0;
constexpr int AutodetectForUtf8 = 1;
} // namespace AutoBom

namespace MouseButton {
constexpr int NoButton = 0;
constexpr int LeftButton = 1;
constexpr int RightButton = 2;
constexpr int MiddleButton = 4;
} // namespace MouseButton

namespace ShiftMask {
constexpr int NoMask = 0;
constexpr int Shift = 1;
constexpr int Ctrl = 2;
constexpr int Alt = 4;
} // namespace ShiftMask

namespace MouseWheel {
constexpr int WheelDown = 0;
constexpr int WheelUp = 1;
} // namespace MouseWheel

namespace ScrollDirection {
constexpr int Horizontal = 1;
constexpr int Vertical = 2;
} // namespace ScrollDirection

namespace SelectionPosition {
constexpr int SelectionStart = 0;
constexpr int SelectionEnd = 1;
} // namespace SelectionPosition

namespace ScrollBarsValue {
constexpr int None = 0;
constexpr int Horizontal = 1;
constexpr int Vertical = 2;
constexpr int Both = 3;
} // namespace ScrollBarsValue

namespace FileCodepage {
constexpr int SystemCodepage = 0;

struct Entry {
    int Value;
    QString Name;
};
// The 45 file code pages with the names hosts show for them, in list order.
const QList<Entry>& Entries();
} // namespace FileCodepage

} // namespace Lumitext
