#pragma once

#include "mailcore/data/DataPaths.h"
#include "mailcore/data/Tips.h"
#include "scheduler/Clock.h"
#include "tests/support/tips/KeyTipsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace SchedulerTest {

// A clock the test sets: an instant and a zone.
class FixedClock : public Tavrels::Clock {
public:
    explicit FixedClock(const QByteArray& zone = "Europe/Berlin") : zone_(zone) {}
    QDateTime NowUtc() const override { return now_; }
    QTimeZone Zone() const override { return zone_; }
    void SetUtc(const QDateTime& utc) { now_ = utc; }
    // A local wall-clock time in the clock's zone.
    void SetLocal(const QDate& date, const QTime& time) {
        now_ = QDateTime(date, time, zone_).toUTC();
    }
    void Advance(int seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_ = QDateTime::currentDateTimeUtc();
    QTimeZone zone_;
};

inline void WriteBytes(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A data folder in a temporary folder, laid out as the main program leaves it, and a tips file
// whose texts are their keys.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        paths = Mailcore::DataPaths::FromRoot(root.path());
        for (const QString& folder :
             {paths.DataPath, paths.psTemplatesPath, paths.psLogsPath, paths.psZipsPath})
            ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(root.filePath("program")));
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(root.filePath("program")));
    }

    // head_<name>.dll with the given keys of section "Head".
    void WriteHead(const QString& name, const QMap<QString, QString>& keys) {
        QByteArray text = "[Head]\r\n";
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            text += (it.key() + u'=' + it.value()).toUtf8() + "\r\n";
        WriteBytes(paths.psTemplatesPath + "/head_" + name + ".dll", text);
    }

    void WriteLines(const QString& path, const QStringList& lines) {
        QByteArray text;
        for (const QString& line : lines)
            text += line.toUtf8() + "\r\n";
        WriteBytes(path, text);
    }

    QStringList Lines(const QString& path) const {
        const QString text = QString::fromUtf8(ReadBytes(path));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QTemporaryDir root;
    Mailcore::DataPaths paths;
};

} // namespace SchedulerTest
