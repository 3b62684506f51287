#pragma once

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace MailcoreTest {

// Reads an archive, or the attachment of that name in a message file, with Python's
// zipfile; an empty object when it cannot be read.
// {"bad": null, "entries": {name: {"dir", "size", "sha256"}}}
inline QJsonObject ReadZip(const QString& file, const QString& attachmentName = {}) {
    QStringList args{
        QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../mailcore/fixtures/sending/zip_read.py")};
    if (!attachmentName.isEmpty())
        args << QStringLiteral("--eml");
    args << file;
    if (!attachmentName.isEmpty())
        args << attachmentName;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), args);
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QString Sha256(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace MailcoreTest
