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

// A URL as the URL parser takes it: C0 controls and blanks around it go, tabs and line breaks
// in it too; a backslash separates a path as "/" does.
QString PictureSource::Address(QStringView reference) {
    qsizetype from = 0;
    qsizetype to = reference.size();
    while (from < to && reference[from] <= u' ')
        ++from;
    while (to > from && reference[to - 1] <= u' ')
        --to;
    QString url = reference.sliced(from, to - from).toString();
    url.removeIf([](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; });
    return url;
}

QUrl PictureSource::Resolved(const QString& address, const QUrl& base) {
    static const QRegularExpression relativeFile(QStringLiteral(R"(^file:(?![/\\]))"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString url = address;
    // "file:" and a relative path: against the base when it is a file's, as a browser does.
    if (relativeFile.match(url).hasMatch())
        return (base.scheme() == u"file" ? base : PageBase())
            .resolved(QUrl(url.mid(5).replace(u'\\', u'/'), QUrl::TolerantMode));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QRegularExpressionMatch match = scheme.match(url);
    const QString name = match.captured().chopped(match.hasMatch() ? 1 : 0).toLower();
    if (name.isEmpty() || name == u"file" || name == u"http" || name == u"https")
        url.replace(u'\\', u'/'); // these take it as a separator
    return base.resolved(QUrl(url, QUrl::TolerantMode));
}

PictureSource PictureSource::Of(const QString& reference, const QUrl& base) {
    PictureSource source;
    source.reference_ = reference;
    const QString url = Address(reference);
    // Kept as written: what the reader's own page finds on the web or in the mail, and the
    // placeholders that show nothing.
    static const QRegularExpression kept(QStringLiteral(R"(^(https?:|cid:|about:|javascript:|//))"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (url.isEmpty() || kept.match(url).hasMatch())
        return source;
    if (url.startsWith(u"data:", Qt::CaseInsensitive)) {
        const std::optional<QByteArray> bytes = dataBytes(url);
        source.kind_ = bytes ? Kind::Data : Kind::Unreadable;
        source.data_ = bytes.value_or(QByteArray());
        const QString type = url.mid(5, url.indexOf(u',') - 5).section(u';', 0, 0).trimmed();
        source.svg_ = type.compare(u"image/svg+xml", Qt::CaseInsensitive) == 0;
        return source;
    }
    const QUrl resolved = Resolved(url, base);
    const QString scheme = resolved.scheme();
    if (scheme == u"http" || scheme == u"https")
        return source; // relative to a base on the web
    const QString host = resolved.host();
    if (!resolved.isValid() || scheme != u"file" ||
        !(host.isEmpty() || host.compare(u"localhost", Qt::CaseInsensitive) == 0)) {
        source.kind_ = Kind::Unreadable;
        return source;
    }
    source.kind_ = Kind::File;
    source.path_ = resolved.path(QUrl::FullyDecoded);
    source.svg_ = SvgName(source.path_);
    return source;
}

bool PictureSource::SvgName(const QString& path) {
    return path.endsWith(u".svg", Qt::CaseInsensitive);
}

QString PictureSource::Name() const {
    if (kind_ == Kind::File) {
        const QString written = Address(reference_);
        return written == path_ ? path_ : written + QStringLiteral(" (") + path_ + u')';
    }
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
