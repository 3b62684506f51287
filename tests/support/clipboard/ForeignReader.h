#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

#include <optional>

namespace Testing {

// What another program (xclip) reads of the X clipboard in the given format; none when it could
// not read it within the time. The event loop runs meanwhile, for this program hands it over.
inline std::optional<QByteArray> ReadByAnotherProgram(const QString& format, int timeoutMs) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), format});
    const bool ended =
        QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        xclip.kill();
        xclip.waitForFinished();
        return std::nullopt;
    }
    if (xclip.error() != QProcess::UnknownError || xclip.exitStatus() != QProcess::NormalExit ||
        xclip.exitCode() != 0)
        return std::nullopt;
    return xclip.readAllStandardOutput();
}

} // namespace Testing
