/*
 * Gives each test its own temporary home: it points the XDG data and config variables at folders
 * inside it, sets up the program's data folders, tips and options there, and sends message boxes
 * to a recorder. Tests answer questions from a script. SetUp must run before anything reads the
 * options file, and TearDown removes the handler and restores the saved variables.
 */
#include "SettingsHome.h"

#include "foundation/APIFuns.h"
#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "tips/KeyTipsFile.h"

#include <QDir>
#include <QFile>

void SettingsHome::SetUp() {
    ASSERT_TRUE(home.isValid());
    savedData = qgetenv("XDG_DATA_HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    QDir(home.path()).mkpath(QStringLiteral("data"));
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QDir(home.path()).mkpath(QStringLiteral("lang"));
    // Set before InitDataFolders runs, so anything it derives from these variables lies inside the
    // temporary home.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    Mailcore::ErrorPolicy::Debug(false);
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(home.path() + QStringLiteral("/lang")));
    Mailcore::Options::Shared().LoadOptions();
    // Every box is recorded. Only YesNo, YesNoCancel and OkCancel count as questions and consume a
    // scripted answer, so with answers {No} two questions get No and then Yes.
    Platform::MessageBoxSeam::SetHandler([this](Style style, const QString&, const QString& text) {
        boxes << Box{style, text};
        const bool question =
            style == Style::YesNo || style == Style::YesNoCancel || style == Style::OkCancel;
        if (!question)
            return Answer::Ok;
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    });
}

void SettingsHome::TearDown() {
    // Cleared first because the handler captures this fixture, which is destroyed after TearDown.
    Platform::MessageBoxSeam::SetHandler({});
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

QStringList SettingsHome::TakeBoxes() {
    QStringList texts;
    for (const Box& box : boxes)
        texts << box.text;
    boxes.clear();
    return texts;
}

QByteArray SettingsHome::Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList SettingsHome::Lines(const QString& path) {
    // Splits on CRLF and drops the empty tail a final terminator leaves, so "a\r\nb\r\n" gives {a,
    // b}. A missing file reads as empty and gives an empty list.
    QStringList lines = QString::fromUtf8(Read(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void SettingsHome::Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    // The assert returns from this helper only, so callers go on after a failed write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QString SettingsHome::OptionKey(const char* section, const char* key) {
    return Fundal::APIFuns().ReadIni(Mailcore::DataFolders::Paths().psOptionsFile,
                                     QLatin1String(section), QLatin1String(key));
}
