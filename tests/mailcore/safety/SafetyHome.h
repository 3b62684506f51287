#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Empty per-user data and config folders of their own, set up as the main program does at
// start. They lie in memory (/dev/shm) where there is such a folder, so the many syncs of the
// crash runs cost nothing.
class SafetyHome : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Home() const { return home_->path(); }
    static QByteArray Read(const QString& path);
    static void Write(const QString& path, const QByteArray& bytes);

private:
    std::unique_ptr<QTemporaryDir> home_;
    QByteArray savedData_;
    QByteArray savedConfig_;
};
