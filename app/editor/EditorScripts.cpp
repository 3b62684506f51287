/*
 * Reads the editor's page scripts from the program's resources, keeping each one by name after its
 * first read, and turns text into a JavaScript string literal.
 */
#include "app/editor/EditorScripts.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace Tavrel {

QString Script(const char* name) {
    static QHash<QByteArray, QString> read;
    const auto found = read.constFind(name);
    if (found != read.constEnd())
        return *found;
    QFile file(QStringLiteral(":/editor/scripts/%1.js").arg(QLatin1String(name)));
    // Compiled into the program: one missing is a build that cannot edit.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The editor's script %s is not in the program", name);
    return *read.insert(name, QString::fromUtf8(file.readAll()));
}

QString JsLiteral(const QString& text) {
    // A one-string JSON array serializes as ["..."]; dropping the first and last bytes leaves the
    // quoted, escaped string. Example: a"b becomes "a\"b".
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace Tavrel
