#pragma once

#include "smtp/PictureSource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Qpx {

// Judges by its first bytes whether a file an HTML body refers to is a picture or a sound, the
// only files that go out inline: a name says nothing about what a file holds. A sound needs a
// signature text cannot pass (an ID3 tag, two chained MPEG frames, or a magic with binary fields
// after it); a text byte-order mark is never a picture or a sound. An SVG picture is text: it
// counts only where the page takes it for one (svg: PictureSource::Svg) and its root is <svg>.
class InlineMedia {
public:
    enum class Kind { Other, Picture, Sound };

    // Enough of a file's start for every signature below: two of the longest MPEG frames.
    static constexpr qsizetype HeadSize = 6 * 1024;

    static Kind Of(const QByteArray& head, bool svg = false);
    // The MIME type of a picture or sound by its first bytes; empty for anything else.
    static QByteArray Type(const QByteArray& head, bool svg = false);
    // Other for a file that cannot be read.
    static Kind OfFile(const QString& path);
    static Kind OfSource(const PictureSource& source);

    // What the HTML would carry inline, in the writer's order: the pictures, the background
    // picture, the background sound. rest, when given, is set to the HTML pointing at them.
    static QList<PictureSource> Sources(const QString& html, QString* rest = nullptr);
    // The names of those that cannot be read at all: nothing is there, or it may not be opened.
    static QStringList Unreadable(const QList<PictureSource>& sources);
    // The names of those that are there but are no picture or sound: a file, folder or device,
    // or data: bytes.
    static QStringList Refused(const QList<PictureSource>& sources);
};

} // namespace Qpx
