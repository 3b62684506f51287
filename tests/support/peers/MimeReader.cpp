/*
 * Runs a Python reader on a message file, returns its JSON as an object, and flattens the part
 * tree.
 */
#include "tests/support/peers/MimeReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>

namespace Peers {

namespace {

// Pre-order walk: each part comes before its children, and the body itself comes first.
void collect(const QJsonObject& part, QList<QJsonObject>& out) {
    out << part;
    for (const QJsonValue& child : part["parts"].toArray())
        collect(child.toObject(), out);
}

} // namespace

QJsonObject MimeReader::read(const QString& file) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("/usr/bin/python3", {CORVIMO_PEERS_DIR "/mime_read.py", file});
    // A timeout after a minute or a nonzero exit yields an empty object.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QJsonObject MimeReader::readBytes(const QByteArray& data) {
    QTemporaryFile file;
    // The flush lets the reader see the bytes by name; the file is removed when this function
    // returns.
    if (!file.open() || file.write(data) != data.size() || !file.flush())
        return {};
    return read(file.fileName());
}

QList<QJsonObject> MimeReader::parts(const QJsonObject& message) {
    QList<QJsonObject> out;
    collect(message["body"].toObject(), out);
    return out;
}

} // namespace Peers
