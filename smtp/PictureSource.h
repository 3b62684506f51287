#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Qpx {

// A picture or sound reference of an HTML body, resolved as the editor's page resolves it, so
// that what the page shows is what goes out inline: relative references against the page's
// base, file URLs on this machine (no host or "localhost"), percent-escapes decoded, a file's
// query and fragment dropped, and data: URLs decoded to their bytes. about: and javascript:
// placeholders show nothing and stay as they are.
class PictureSource {
public:
    enum class Kind {
        Kept,      // stays in the HTML as written: web addresses, cid:, "//host", empty, about:,
                   // javascript:
        File,      // a local file, at Path
        Data,      // bytes carried in the reference itself
        Unreadable // local, but nothing here can be read for it (another host, a bad data: URL)
    };

    // The base URL the editor's page is given.
    static QUrl PageBase();

    // A local path as a reference the page reads back as that path: the characters a URL
    // gives a meaning of its own ("%", "#", "?", "\\") escaped.
    static QString ReferenceTo(const QString& path);

    // reference: an attribute's value with its character references decoded; base: the
    // document's (DocumentBase).
    static PictureSource Of(const QString& reference, const QUrl& base = PageBase());
    // The URL a browser makes of such a value against a base.
    static QUrl Url(const QString& reference, const QUrl& base) {
        return Resolved(Address(reference), base);
    }

    Kind kind() const { return kind_; }
    bool Inline() const { return kind_ != Kind::Kept; }
    const QString& Reference() const { return reference_; }
    const QString& Path() const { return path_; }
    const QByteArray& Data() const { return data_; }
    // How the user is told of it: the local path, after what the user wrote when that differs,
    // or the reference (a data: URL cut short).
    QString Name() const;
    // False for a file that is not there or cannot be opened, and for Unreadable.
    bool Readable() const;
    // Whether the page takes it for an SVG picture: a file named so, or a data: URL of that
    // type. The page draws SVG only under that type, never by what a file holds.
    bool Svg() const { return svg_; }
    static bool SvgName(const QString& path);

private:
    static QString Address(QStringView reference);
    static QUrl Resolved(const QString& address, const QUrl& base);

    Kind kind_ = Kind::Kept;
    QString reference_;
    QString path_;
    QByteArray data_;
    bool svg_ = false;
};

} // namespace Qpx
