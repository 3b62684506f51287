#pragma once

#include "smtp/Message.h"
#include "smtp/PictureSource.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QStringList>

#include <functional>

namespace Fundal {
class Base64Stream;
}

namespace Qpx {

// Writes a message as multipart/mixed MIME, from its header to the closing delimiter, through a
// sink (the socket); an HTML body with inline pictures or sounds is a multipart/related part
// with them, each as the type it is. Output is gathered into writes of up to 256 KB, so a small
// message goes out in one write; progress steps are reported in order as the writer reaches them.
// Files are read and encoded piece by piece, so a large attachment is never held whole.
class MimeWriter {
public:
    using Sink = std::function<bool(const QByteArray&)>;
    using Progress = std::function<void(int)>;

    static constexpr const char* Boundary = "====000ZeloSMTPCSeparator====";
    // Of the part that holds an HTML body with the pictures and sounds it shows.
    static constexpr const char* RelatedBoundary = "====000ZeloSMTPCRelated====";
    static constexpr const char* CompanyURL = "https://www.zelo.example/";

    // now: the time the Date header gives; invalid: the moment Write starts, in the local zone.
    MimeWriter(Message& msg, Sink sink, Progress progress, QString companyURL = CompanyURL,
               QDateTime now = {});

    // False when the sink refused data, a file or an inline picture could not be read or an
    // inline one is not a picture or a sound; writing stops there.
    // For an HTML message Msg.Content holds the rewritten text afterwards.
    bool Write();
    // Which file could not be read and why; empty when no file failed.
    const QString& Failure() const { return m_failure; }

    // The header lines and the blank line that ends them.
    static QByteArray Header(Message& msg, const QDateTime& now,
                             const QString& companyURL = CompanyURL);
    // The same in the order they go out, the To and Cc lines parts of their own: a bulk
    // message's may be megabytes, and each goes out without being copied into the others.
    static QByteArrayList HeaderParts(Message& msg, const QDateTime& now,
                                      const QString& companyURL = CompanyURL);
    // The body text in the message's character set and the name to label it with: UTF-8 when
    // the set is unknown or cannot hold the text.
    static QByteArray BodyBytes(const Message& msg, QString& label);
    // Base64 with CR LF after every complete line of 76 characters, unless the text is one line.
    static QByteArray Base64Lines(const QByteArray& bytes);

private:
    bool put(const QByteArray& bytes);
    bool flush();
    enum class Part { Inline, Attachment };
    using PartHeader = std::function<QByteArray(const QByteArray& head)>;
    bool putFile(const QString& path, Part part, const PartHeader& header);
    bool putBase64(Fundal::Base64Stream& stream, QByteArrayView bytes, bool last);
    bool fail(const QString& path, const QString& reason);
    bool putInline(const PictureSource& source, const QByteArray& contentId);
    bool putAttachment(Attach& attach);

    Message& m_msg;
    Sink m_sink;
    Progress m_progress;
    QString m_companyURL;
    QDateTime m_now;
    QByteArray m_buffer;
    QString m_failure;
};

} // namespace Qpx
