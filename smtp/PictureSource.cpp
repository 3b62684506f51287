#include "smtp/PictureSource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace Qpx {

namespace {

// The body of a data: URL (RFC 2397, as browsers read it): percent-escapes decoded, then
// Base64 when the type ends in ";base64" (blanks in it ignored, padding optional).
std::optional<QByteArray> dataBytes(const QString& url) {
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QString type = url.mid(5, comma - 5).trimmed();
    const QByteArray body = QByteArray::fromPercentEncoding(url.mid(comma + 1).toLatin1());
    static const QRegularExpression base64Type(QStringLiteral(R"(;\s*base64\s*$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (!base64Type.match(type).hasMatch())
        return body;
    QByteArray text = body;
    text.removeIf(
        [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; });
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QUrl PictureSource::PageBase() {
    return QUrl(QStringLiteral("file:///"));
}

QString PictureSource::ReferenceTo(const QString& path) {
    QString reference;
    reference.reserve(path.size());
    for (const QChar c : path) {
        if (c == u'%' || c == u'#' || c == u'?' || c == u'\\')
            reference += u'%' + QString::number(c.unicode(), 16).toUpper();
        else
            reference += c;
    }
    return reference;
}

PictureSource PictureSource::Of(const QString& reference, const QUrl& base) {
    PictureSource source;
    source.reference_ = reference;
    // As a URL parser takes an attribute: blanks around it and line breaks and tabs in it go.
    QString url = reference.trimmed();
    url.removeIf([](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; });
    static const QRegularExpression kept(QStringLiteral(R"(^(https?:|cid:|//))"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (url.isEmpty() || kept.match(url).hasMatch())
        return source;
    if (url.startsWith(u"data:", Qt::CaseInsensitive)) {
        const std::optional<QByteArray> bytes = dataBytes(url);
        source.kind_ = bytes ? Kind::Data : Kind::Unreadable;
        source.data_ = bytes.value_or(QByteArray());
        return source;
    }
    url.replace(u'\\', u'/'); // a file URL's path takes it as a separator
    const QUrl resolved = base.resolved(QUrl(url, QUrl::TolerantMode));
    const QString host = resolved.host();
    if (!resolved.isValid() || resolved.scheme() != u"file" ||
        !(host.isEmpty() || host.compare(u"localhost", Qt::CaseInsensitive) == 0)) {
        source.kind_ = Kind::Unreadable;
        return source;
    }
    source.kind_ = Kind::File;
    source.path_ = resolved.path(QUrl::FullyDecoded);
    return source;
}

QString PictureSource::Name() const {
    if (kind_ == Kind::File)
        return path_;
    constexpr qsizetype shown = 40;
    return reference_.size() > shown ? reference_.left(shown) + QChar(0x2026) : reference_;
}

bool PictureSource::Readable() const {
    switch (kind_) {
    case Kind::Kept:
    case Kind::Data:
        return true;
    case Kind::Unreadable:
        return false;
    case Kind::File:
        break;
    }
    // Something that is there but no file (a folder, a pipe) is told apart later: it can be
    // looked at, it is just no picture.
    const QFileInfo info(path_);
    if (!info.exists())
        return false;
    if (!info.isFile())
        return true;
    QFile file(path_);
    return file.open(QIODevice::ReadOnly);
}

} // namespace Qpx
