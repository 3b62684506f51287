#pragma once

#include <QString>
#include <QStringList>

namespace Mailcore {

// The local pictures an HTML body shows: the local sources of <img> tags that stand outside
// comments and outside elements that show nothing (head, title, script, style, template,
// textarea, and SVG's title, desc and metadata), and that neither they nor an element around them
// hide (the hidden attribute, a width or height of at most one pixel, display:none,
// visibility:hidden, opacity:0, a clip-path that leaves nothing, or a place pushed far off the
// page in their style). A body with a style sheet that hides anything shows none for sure, so
// none count.
class VisiblePictures {
public:
    static QStringList In(const QString& html);
};

} // namespace Mailcore
