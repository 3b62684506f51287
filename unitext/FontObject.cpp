/*
 * Converts a stored font to a QFont and back; the character set only passes through, and bold is
 * read back from the weight.
 */
#include "unitext/FontObject.h"

namespace Lumitext {

QFont FontObject::ToQFont() const {
    QFont font(Name);
    // A size of 0 or less leaves the font's default size.
    if (Size > 0)
        font.setPointSizeF(Size);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(Strikethrough);
    // The weight is applied last, so an explicit weight wins over Bold.
    font.setBold(Bold);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(Weight, 1, 1000)));
    return font;
}

FontObject FontObject::FromQFont(const QFont& font, int charset) {
    FontObject object;
    object.Name = font.family();
    // A font sized in pixels is converted at 0.75, so 16 pixels become 12 points.
    object.Size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    object.Weight = font.weight();
    object.Bold = object.Weight >= QFont::DemiBold;
    object.Italic = font.italic();
    object.Underline = font.underline();
    object.Strikethrough = font.strikeOut();
    object.Charset = charset;
    return object;
}

} // namespace Lumitext
