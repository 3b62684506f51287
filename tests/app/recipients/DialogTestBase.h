#pragma once

#include "mailcore/data/Tips.h"
#include "tests/app/support/FakeMainWindow.h"
#include "tests/app/support/ScriptedPrompter.h"
#include "tips/KeyTipsFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace Testing {

// A folder for the test's files, a tips file whose texts are their keys, the fake main
// window and one prompter for every box.
class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Mailcore::Tips::Folder(WriteKeyTipsFile(dir.path()));
    }
    void TearDown() override { Mailcore::Tips::Folder(QString()); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void WriteAll(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir dir;
    FakeMainWindow main;
    ScriptedPrompter prompter;
};

} // namespace Testing
