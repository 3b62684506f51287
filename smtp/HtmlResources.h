#pragma once

#include "smtp/HtmlTokenizer.h"

#include <QString>
#include <QStringList>

namespace Qpx {

// Finds the local pictures and the background sound an HTML body refers to and points the
// references at the inline parts that carry them. Remote sources (http://, https://, //, cid:,
// data:) stay as they are. Only real tags count (HtmlTokenizer): not text, comments or the
// content of script, style and the like.
class HtmlResources {
public:
    static QString PictureId(int n); // "DEDODOVAVAVUVAZID" and n as at least two digits

    // Every local <img src>, in order, becomes cid:DEDODOVAVAVUVAZIDnn; the paths in order.
    static QStringList TakePictures(QString& html);
    // The first background attribute becomes cid:QPXBACKGROUNDPICTURE; its path, or "".
    static QString TakeBackground(QString& html);
    // The first <bgsound src> becomes cid:QPXBACKGROUNDSOUND; its path, or "".
    static QString TakeSound(QString& html);

    static bool IsRemote(const QString& source);
    // The local path an <img> tag's source names, references decoded; "" for any other tag, a
    // remote source or none. source, when given, is set to the attribute.
    static QString PicturePath(const HtmlTokenizer::Token& tag,
                               const HtmlTokenizer::Attribute** source = nullptr);
};

} // namespace Qpx
