#pragma once

#include "platform/ui/MessageBoxSeam.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A test of the settings dialogs with its own data and config folders, a tips file whose texts
// are their keys, and message boxes answered from a script: every box is recorded as its text,
// questions take the next scripted answer (Yes when none is left).
class SettingsHome : public testing::Test {
public:
    using Answer = Platform::MessageBoxSeam::Answer;
    using Style = Platform::MessageBoxSeam::Style;

    struct Box {
        Style style;
        QString text;
    };

    static QByteArray Read(const QString& path);
    static QStringList Lines(const QString& path);
    static void Write(const QString& path, const QByteArray& content);
    static QString OptionKey(const char* section, const char* key);

protected:
    void SetUp() override;
    void TearDown() override;

    QString Folder() const { return home.path(); }
    // The texts of the boxes shown since the last call.
    QStringList TakeBoxes();

    QList<Box> boxes;
    QList<Answer> answers;

private:
    QTemporaryDir home;
    QByteArray savedData;
    QByteArray savedConfig;
};
