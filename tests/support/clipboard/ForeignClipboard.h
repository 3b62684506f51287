#pragma once

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace Testing {

// Another program holding the X clipboard (clipboard_owner, beside the tests) with the text,
// and the HTML when given.
class ForeignClipboard {
public:
    enum class Handover {
        AtOnce,
        Never,  // it lists its text but never hands it over
        Slowly, // a byte at a time, never all of it, until released
    };

    explicit ForeignClipboard(const QString& text, const QString& html = {},
                              Handover handover = Handover::AtOnce) {
        QStringList arguments{QStringLiteral("--text"), Written("text", text)};
        if (!html.isEmpty())
            arguments << QStringLiteral("--html") << Written("html", html);
        if (handover == Handover::Never)
            arguments << QStringLiteral("--silent");
        if (handover == Handover::Slowly)
            arguments << QStringLiteral("--slow");
        // Tests sit beside it, benchmarks in a folder next to theirs.
        const QString here = QCoreApplication::applicationDirPath();
        process_.start(QStandardPaths::findExecutable(QStringLiteral("clipboard_owner"),
                                                      {here, here + QStringLiteral("/../tests")}),
                       arguments);
    }
    ~ForeignClipboard() {
        process_.closeWriteChannel(); // it ends with its input
        if (!process_.waitForFinished(30000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // Once it owns the clipboard and this program has heard so.
    bool Owns() {
        return QTest::qWaitFor([this] { return process_.canReadLine(); }, 60000) &&
               process_.readLine() == "owned\n" &&
               QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); });
    }
    // A slow one: once a paste has asked for the text.
    bool Asked() {
        return QTest::qWaitFor([this] { return process_.canReadLine(); }, 60000) &&
               process_.readLine() == "asked\n";
    }
    // A slow one hands the rest over.
    void Release() { process_.write("\n"); }

private:
    QString Written(const char* name, const QString& content) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content.toUtf8());
        return path;
    }

    QTemporaryDir dir_;
    QProcess process_;
};

} // namespace Testing
