#include "smtp/InlineMedia.h"

#include "smtp/HtmlResources.h"

#include "platform/files/StoredFile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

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

struct MpegFrame {
    quint8 fixed; // version, layer and protection bits
    int sampleRateIndex;
    int length;
};

// An MPEG audio frame header at `at`: sync bits, and no reserved version, layer, bit rate or
// sample rate; "free" bit rates give no length and so do not count.
std::optional<MpegFrame> mpegFrame(const QByteArray& head, qsizetype at) {
    if (head.size() < at + 4 || byteAt(head, at) != 0xFF || (byteAt(head, at + 1) & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (byteAt(head, at + 1) >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (byteAt(head, at + 1) >> 1) & 3;   // 3: I, 2: II, 1: III
    const int bitRateIndex = byteAt(head, at + 2) >> 4;
    const int sampleRateIndex = (byteAt(head, at + 2) >> 2) & 3;
    if (version == 1 || layer == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        sampleRateIndex == 3)
        return std::nullopt;
    static constexpr int bitRates[2][3][14] = {
        {{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int sampleRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int bitRate = 1000 * bitRates[mpeg1 ? 0 : 1][3 - layer][bitRateIndex - 1];
    const int sampleRate = sampleRates[sampleRateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (byteAt(head, at + 2) >> 1) & 1;
    int length = 0;
    if (layer == 3)
        length = (12 * bitRate / sampleRate + padding) * 4;
    else
        length = (layer == 1 && !mpeg1 ? 72 : 144) * bitRate / sampleRate + padding;
    return MpegFrame{quint8(byteAt(head, at + 1)), sampleRateIndex, length};
}

// Two MPEG audio frames one after the other that agree on version, layer and sample rate: a
// single header is four bytes that text can hold too (a UTF-16 byte-order mark starts one).
bool mpegStream(const QByteArray& head) {
    const std::optional<MpegFrame> first = mpegFrame(head, 0);
    if (!first)
        return false;
    const std::optional<MpegFrame> second = mpegFrame(head, first->length);
    return second && second->fixed == first->fixed &&
           second->sampleRateIndex == first->sampleRateIndex;
}

// An ID3v2 tag header: version 2 to 4 and a size of four seven-bit bytes.
bool id3(const QByteArray& head) {
    if (!startsWith(head, 0, "ID3") || head.size() < 10)
        return false;
    const quint8 major = byteAt(head, 3);
    const bool sizeOk =
        ((byteAt(head, 6) | byteAt(head, 7) | byteAt(head, 8) | byteAt(head, 9)) & 0x80) == 0;
    return major >= 2 && major <= 4 && byteAt(head, 4) != 0xFF && sizeOk;
}

// The sound formats whose magic is plain letters all hold zero bytes in their first fields
// (sizes, versions); text never does.
bool binary(const QByteArray& head) {
    return head.contains('\0');
}

bool textMark(const QByteArray& head) {
    return startsWith(head, 0, "\xEF\xBB\xBF") || startsWith(head, 0, "\xFF\xFE") ||
           startsWith(head, 0, "\xFE\xFF");
}

// An XML document whose root element is svg: a UTF-8 byte-order mark, then blanks, the XML
// declaration, comments, processing instructions and a document type before it.
bool svgDocument(const QByteArray& head) {
    qsizetype at = startsWith(head, 0, "\xEF\xBB\xBF") ? 3 : 0;
    const auto skip = [&head, &at](QByteArrayView open, QByteArrayView close) {
        if (!startsWith(head, at, open))
            return false;
        const qsizetype end = head.indexOf(close, at + open.size());
        at = end < 0 ? head.size() : end + close.size();
        return true;
    };
    while (at < head.size()) {
        if (QByteArrayView(" \t\r\n").contains(head[at])) {
            ++at;
            continue;
        }
        // A document type's internal subset is not looked into: one with ">" in it is no
        // picture anybody sends.
        if (skip("<?", "?>") || skip("<!--", "-->") || skip("<!DOCTYPE", ">"))
            continue;
        return startsWith(head, at, "<svg") && head.size() > at + 4 &&
               QByteArrayView(" \t\r\n>/").contains(head[at + 4]);
    }
    return false;
}

} // namespace

QByteArray InlineMedia::Type(const QByteArray& head, bool svg) {
    if (svg && svgDocument(head))
        return "image/svg+xml";
    if (textMark(head))
        return {};
    if (startsWith(head, 0, "\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (startsWith(head, 0, "\xFF\xD8\xFF"))
        return "image/jpeg";
    if (startsWith(head, 0, "GIF87a") || startsWith(head, 0, "GIF89a"))
        return "image/gif";
    if (bmp(head))
        return "image/bmp";
    if (riff(head, "WEBP"))
        return "image/webp";
    if (icon(head))
        return "image/x-icon";
    if (id3(head) || mpegStream(head))
        return "audio/mpeg";
    if (!binary(head))
        return {};
    if (riff(head, "WAVE"))
        return "audio/wav";
    if (startsWith(head, 0, "MThd"))
        return "audio/midi";
    if (startsWith(head, 0, "OggS"))
        return "audio/ogg";
    if (startsWith(head, 0, "fLaC"))
        return "audio/flac";
    if (startsWith(head, 0, ".snd"))
        return "audio/basic";
    if (startsWith(head, 0, "FORM") && (startsWith(head, 8, "AIFF") || startsWith(head, 8, "AIFC")))
        return "audio/aiff";
    return {};
}

InlineMedia::Kind InlineMedia::Of(const QByteArray& head, bool svg) {
    const QByteArray type = Type(head, svg);
    if (type.startsWith("image/"))
        return Kind::Picture;
    return type.startsWith("audio/") ? Kind::Sound : Kind::Other;
}

InlineMedia::Kind InlineMedia::OfFile(const QString& path) {
    QFile file;
    if (!Platform::StoredFile::Open(path, Platform::StoredFile::Kind::Copied, file))
        return Kind::Other;
    const QByteArray head = file.read(HeadSize);
    return file.error() == QFileDevice::NoError ? Of(head, PictureSource::SvgName(path))
                                                : Kind::Other;
}

InlineMedia::Kind InlineMedia::OfSource(const PictureSource& source) {
    if (source.kind() == PictureSource::Kind::Data)
        return Of(source.Data().first(qMin(source.Data().size(), HeadSize)), source.Svg());
    return source.kind() == PictureSource::Kind::File ? OfFile(source.Path()) : Kind::Other;
}

QList<PictureSource> InlineMedia::Sources(const QString& html, QString* rest) {
    QString taken = html;
    QList<PictureSource> sources = HtmlResources::TakePictures(taken);
    for (const std::optional<PictureSource>& source :
         {HtmlResources::TakeBackground(taken), HtmlResources::TakeSound(taken)})
        if (source)
            sources << *source;
    if (rest)
        *rest = std::move(taken);
    return sources;
}

QStringList InlineMedia::Unreadable(const QList<PictureSource>& sources) {
    QStringList names;
    for (const PictureSource& source : sources)
        if (!source.Readable() && !names.contains(source.Name()))
            names << source.Name();
    return names;
}

QStringList InlineMedia::Refused(const QList<PictureSource>& sources) {
    QStringList names;
    for (const PictureSource& source : sources)
        if (source.Readable() && OfSource(source) == Kind::Other && !names.contains(source.Name()))
            names << source.Name();
    return names;
}

} // namespace Qpx
