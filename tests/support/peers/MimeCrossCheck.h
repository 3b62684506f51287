#pragma once
// Reads a delivered message with three independent readers and tells where one fails or they
// disagree: Python's email package under policy.strict (mime_strict.py; any defect in a header
// or a part fails the reading), ripMIME, which unpacks every part to a file, and mutt, which
// shows the subject and the text parts as its user would see them.
//
//   const Peers::MimeCrossCheck read = Peers::MimeCrossCheck::Read(mail.file);
//   ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
//   read.Message["headers"]["subject"]     decoded header values, keys in lower case
//   read.Message["addresses"]["to"]        [{"name", "addr"}, ...]
//   read.Parts                             leaf parts in order: content_type, charset,
//                                          filename (decoded), content_id, disposition, size,
//                                          sha256 and, for text/*, text
//
// The readers agree when they find the same leaf parts in the same order, with the same type
// and the same decoded bytes, and ripMIME saves each uniquely named part under the last piece
// of the name the strict reader decoded (blanks around it aside; ripMIME keeps 128 bytes); mutt
// shows the strict reader's subject and the text of every text part.
#include <QJsonObject>
#include <QList>
#include <QString>

namespace Peers {

struct MimeCrossCheck {
    QString Error; // empty when both readers read the message and agree
    QJsonObject Message;
    QList<QJsonObject> Parts;

    static MimeCrossCheck Read(const QString& file);
    // The part with that file name (Python strips the blanks around one) or content id; empty
    // when there is none.
    QJsonObject Named(const QString& filename) const;
    QJsonObject WithId(const QString& contentId) const;
};

} // namespace Peers
