#pragma once

#include "smtp/PictureSource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qpx {

// What of an HTML body would still show a recipient a path on this machine once its pictures,
// background and sound are inline parts (HtmlResources). References are read as HtmlResources
// reads them: real tags only, character references decoded, against the document's base. A
// reference is local when it resolves to a file: URL; an empty one and one to a place in the
// body itself ("#top") are not.
class LocalReferences {
public:
    // Removes what recipients need not see: the srcset of an <img> with a source of its own and
    // of a <picture>'s <source> whose <img> has one, when it names a local file (the img's
    // source, sent inline, is shown in its place), and every <base href> naming a local folder
    // (what resolved against it is taken).
    static void Drop(QString& html);

    // The local references that Drop leaves, by PictureSource::Name, each once: every attribute
    // that holds an address (srcset's candidates one by one), and url() and @import in style
    // attributes and style sheets. Read before Drop, so they name the files the page finds.
    static QStringList In(const QString& html);

    // What would stop a message: those In finds in its body once the inline sources are taken
    // (rest and sources as InlineMedia::Sources gives them), and those in the text of its SVG
    // pictures (a drawing's linked images, which show nowhere, yet would travel as paths),
    // named "reference in picture".
    static QStringList Unsent(const QString& rest, const QList<PictureSource>& sources);

private:
    static QStringList in(const QString& html, const QUrl& base);
    static QStringList inSvg(const PictureSource& picture);
};

} // namespace Qpx
