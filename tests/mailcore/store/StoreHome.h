#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A test of the data store with its own empty per-user data and config folders, so tests of one
// process never see each other's files.
class StoreHome : public testing::Test {
public:
    // Whole file contents.
    static QByteArray Read(const QString& path);
    static void Write(const QString& path, const QByteArray& content);

protected:
    void SetUp() override;
    void TearDown() override;

    QString DataHome() const { return home.path() + QStringLiteral("/data"); }
    QString ConfigHome() const { return home.path() + QStringLiteral("/config"); }
    // The first folder of XDG_DATA_DIRS, where an all-users installation kept its data.
    QString CommonHome() const { return home.path() + QStringLiteral("/common"); }

    // Runs one test of this binary in another process that uses the same folders, with extra
    // environment; returns its exit code and standard output.
    struct Run {
        int exitCode = -1;
        QString output;
    };
    Run RunChild(const QString& test, const QProcessEnvironment& extra = {},
                 int timeoutMs = 30000) const;
    // The same, started and left running.
    std::unique_ptr<QProcess> StartChild(const QString& test,
                                         const QProcessEnvironment& extra = {}) const;
    static Run Finish(QProcess& child, int timeoutMs = 30000);

private:
    QTemporaryDir home;
    QByteArray savedData;
    QByteArray savedConfig;
    QByteArray savedDirs;
};

// In a child run by RunChild: points the data and config folders at the parent's. False in a
// normal test run, where the child's test has nothing to do.
bool AdoptParentHome();
