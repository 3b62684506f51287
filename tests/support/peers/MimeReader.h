#pragma once
// Reads a MIME message with Python's email package (mime_read.py) and returns its JSON:
//
//   QJsonObject m = Peers::MimeReader::read(file);          // or readBytes(data)
//   m["headers"]["subject"]        decoded (RFC 2047) header values, keys in lower case
//   m["raw_headers"]               [[name, value as written], ...]
//   m["addresses"]["to"]           [{"name": display name, "addr": address}, ...]
//   m["defects"]                   parser complaints; empty for a clean message
//   m["body"]                      part tree: content_type, charset, filename (decoded),
//                                  content_id, disposition, transfer_encoding, and either
//                                  parts[] or size, sha256 (decoded payload) and text (text/*)
//   Peers::MimeReader::parts(m)    every part of the tree, depth first
//
// An empty object means the reader failed.
#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace Peers {

class MimeReader {
public:
    static QJsonObject read(const QString& file);
    static QJsonObject readBytes(const QByteArray& data);
    static QList<QJsonObject> parts(const QJsonObject& message);
};

} // namespace Peers
