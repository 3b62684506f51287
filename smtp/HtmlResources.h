#pragma once

#include "smtp/HtmlTokenizer.h"

#include <QString>
#include <QStringList>

namespace Qpx {

// Finds the local pictures and the background sound an HTML body refers to and points the
// references at the inline parts that carry them. What PictureSource keeps (web addresses, cid:,
// //host) stays as it is. Only real tags count (HtmlTokenizer): not text, comments or the
// content of script, style and the like.
class HtmlResources {
public:
    static QString PictureId(int n); // "DEDODOVAVAVUVAZID" and n as at least two digits

    // Every inline <img src>, in order, becomes cid:DEDODOVAVAVUVAZIDnn; the references in order
    // (PictureSource resolves them).
    static QStringList TakePictures(QString& html);
    // The first background attribute becomes cid:QPXBACKGROUNDPICTURE; its reference, or "".
    static QString TakeBackground(QString& html);
    // The first <bgsound src> becomes cid:QPXBACKGROUNDSOUND; its reference, or "".
    static QString TakeSound(QString& html);

    // The reference an <img> tag's source holds, character references decoded, when it goes
    // inline; "" for any other tag, a source that stays or none. source, when given, is set to the
    // attribute.
    static QString PicturePath(const HtmlTokenizer::Token& tag,
                               const HtmlTokenizer::Attribute** source = nullptr);
};

} // namespace Qpx
