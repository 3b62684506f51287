#include "smtp/InlineMedia.h"

#include "smtp/HtmlResources.h"

#include <QFile>
#include <QFileInfo>

namespace Qpx {

namespace {

bool startsWith(const QByteArray& head, qsizetype at, QByteArrayView magic) {
    return head.size() >= at + magic.size() && head.sliced(at, magic.size()) == magic;
}

quint8 byteAt(const QByteArray& head, qsizetype at) {
    return quint8(head.at(at));
}

// A RIFF container ("RIFF", size, form type), as WAV and WebP use.
bool riff(const QByteArray& head, QByteArrayView form) {
    return startsWith(head, 0, "RIFF") && startsWith(head, 8, form);
}

// A BMP file header whose info header has one of the known sizes.
bool bmp(const QByteArray& head) {
    if (!startsWith(head, 0, "BM") || head.size() < 18)
        return false;
    const quint32 info = byteAt(head, 14) | byteAt(head, 15) << 8 | byteAt(head, 16) << 16 |
                         quint32(byteAt(head, 17)) << 24;
    return info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124;
}

// An icon directory: reserved 0, type 1, at least one image.
bool icon(const QByteArray& head) {
    return head.size() >= 6 && startsWith(head, 0, QByteArrayView("\0\0\1\0", 4)) &&
           (byteAt(head, 4) | byteAt(head, 5)) != 0;
}

// An MPEG audio frame header without an ID3 tag: sync bits, and no reserved version, layer,
// bit rate or sample rate.
bool mpegFrame(const QByteArray& head) {
    if (head.size() < 4 || byteAt(head, 0) != 0xFF || (byteAt(head, 1) & 0xE0) != 0xE0)
        return false;
    const int version = (byteAt(head, 1) >> 3) & 3;
    const int layer = (byteAt(head, 1) >> 1) & 3;
    const int bitRate = byteAt(head, 2) >> 4;
    const int sampleRate = (byteAt(head, 2) >> 2) & 3;
    return version != 1 && layer != 0 && bitRate != 0 && bitRate != 15 && sampleRate != 3;
}

} // namespace

InlineMedia::Kind InlineMedia::Of(const QByteArray& head) {
    if (startsWith(head, 0, "\x89PNG\r\n\x1a\n") || startsWith(head, 0, "\xFF\xD8\xFF") ||
        startsWith(head, 0, "GIF87a") || startsWith(head, 0, "GIF89a") || bmp(head) ||
        riff(head, "WEBP") || icon(head))
        return Kind::Picture;
    if (riff(head, "WAVE") || startsWith(head, 0, "ID3") || mpegFrame(head) ||
        startsWith(head, 0, "MThd") || startsWith(head, 0, "OggS") || startsWith(head, 0, "fLaC") ||
        startsWith(head, 0, ".snd") ||
        (startsWith(head, 0, "FORM") &&
         (startsWith(head, 8, "AIFF") || startsWith(head, 8, "AIFC"))))
        return Kind::Sound;
    return Kind::Other;
}

InlineMedia::Kind InlineMedia::OfFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Kind::Other;
    const QByteArray head = file.read(HeadSize);
    return file.error() == QFileDevice::NoError ? Of(head) : Kind::Other;
}

QStringList InlineMedia::LocalFiles(const QString& html) {
    QString rest = html;
    QStringList paths = HtmlResources::TakePictures(rest);
    for (const QString& path :
         {HtmlResources::TakeBackground(rest), HtmlResources::TakeSound(rest)})
        if (!path.isEmpty())
            paths << path;
    return paths;
}

QStringList InlineMedia::Refused(const QString& html) {
    QStringList refused;
    for (const QString& path : LocalFiles(html)) {
        const QFileInfo info(path);
        if ((info.exists() || info.isSymLink()) && OfFile(path) == Kind::Other &&
            !refused.contains(path))
            refused << path;
    }
    return refused;
}

} // namespace Qpx
