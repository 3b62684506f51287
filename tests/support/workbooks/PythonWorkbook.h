#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Testing {

// Runs tests/support/workbooks/workbook.py with Debian's Python, which has openpyxl and xlwt.
// Returns its output, or an empty text when it failed.
inline QByteArray RunWorkbookScript(const QStringList& arguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/workbooks/workbook.py")} +
                     arguments);
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        return {};
    const QByteArray out = python.readAllStandardOutput();
    return out.isEmpty() ? QByteArray("ok") : out;
}

inline bool MakeWorkbook(const QString& command, const QString& path,
                         const QString& extra = QString()) {
    QStringList arguments{command, path};
    if (!extra.isEmpty())
        arguments << extra;
    return !RunWorkbookScript(arguments).isEmpty();
}

// The first sheet of a workbook as openpyxl reads it: "sheets", "rows", "fonts", "widths".
inline QJsonObject InspectWorkbook(const QString& path) {
    return QJsonDocument::fromJson(RunWorkbookScript({QStringLiteral("inspect"), path})).object();
}

} // namespace Testing
