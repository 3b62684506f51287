#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Qpx {

// Judges by its first bytes whether a file an HTML body refers to is a picture or a sound, the
// only files that go out inline: a name says nothing about what a file holds. A sound needs a
// signature text cannot pass (an ID3 tag, two chained MPEG frames, or a magic with binary fields
// after it); a text byte-order mark is never a picture or a sound.
class InlineMedia {
public:
    enum class Kind { Other, Picture, Sound };

    // Enough of a file's start for every signature below: two of the longest MPEG frames.
    static constexpr qsizetype HeadSize = 6 * 1024;

    static Kind Of(const QByteArray& head);
    // Other for a file that cannot be read.
    static Kind OfFile(const QString& path);

    // The local files the HTML would carry inline, in the writer's order: the pictures, the
    // background picture, the background sound.
    static QStringList LocalFiles(const QString& html);
    // Of those, the ones that name a file, folder or device that is not a readable picture or
    // sound. A path that names nothing is left out: its part goes out empty.
    static QStringList Refused(const QString& html);
};

} // namespace Qpx
