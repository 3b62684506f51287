#pragma once

#include "smtp/HtmlTokenizer.h"
#include "smtp/PictureSource.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace Qpx {

// The base a page resolves references against as it reads a document: its own until the first
// <base href>, that one's from there on (a picture read before it has already loaded).
class DocumentBase {
public:
    DocumentBase() = default;
    // A document read from url (an SVG picture's file), which is its base until a <base href>.
    explicit DocumentBase(QUrl url) : url_(std::move(url)) {}

    void Read(const HtmlTokenizer::Token& token);
    const QUrl& Url() const { return url_; }

private:
    QUrl url_ = PictureSource::PageBase();
    bool fixed_ = false;
};

// Finds the local pictures and the background sound an HTML body refers to and points the
// references at the inline parts that carry them. What PictureSource keeps (web addresses, cid:,
// //host) stays as it is. Only real tags count (HtmlTokenizer): not text, comments or the
// content of script, style and the like. References are read as the page reads them: character
// references decoded, against the document's base.
class HtmlResources {
public:
    static QString PictureId(int n); // "DEDODOVAVAVUVAZID" and n as at least two digits

    // Every inline <img src>, in order, becomes cid:DEDODOVAVAVUVAZIDnn; their sources in order.
    static QList<PictureSource> TakePictures(QString& html);
    // The first background attribute becomes cid:QPXBACKGROUNDPICTURE; its source, if inline.
    static std::optional<PictureSource> TakeBackground(QString& html);
    // The first <bgsound src> becomes cid:QPXBACKGROUNDSOUND; its source, if inline.
    static std::optional<PictureSource> TakeSound(QString& html);

    // The source an <img> tag holds when it goes inline; none for any other tag, a source that
    // stays or none. source, when given, is set to the attribute.
    static std::optional<PictureSource> Picture(const HtmlTokenizer::Token& tag, const QUrl& base,
                                                const HtmlTokenizer::Attribute** source = nullptr);
};

} // namespace Qpx
