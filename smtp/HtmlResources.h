#pragma once

#include <QString>
#include <QStringList>

namespace Qpx {

// Finds the local pictures and the background sound an HTML body refers to and points the
// references at the inline parts that carry them. Remote sources (http://, https://, //, cid:,
// data:) stay as they are. Each source is looked for inside its own tag only.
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
};

} // namespace Qpx
