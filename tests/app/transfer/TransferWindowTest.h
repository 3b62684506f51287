#pragma once

#include "mailcore/data/DataPaths.h"
#include "platform/ui/MessageBoxSeam.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

class QWidget;

// A window test of the export and import dialogs: its own data and config folders with a data
// folder, a tips file whose texts are their keys, and scripted answers for the folder chooser
// and the message boxes.
class TransferWindowTest : public testing::Test {
public:
    struct Box {
        Platform::MessageBoxSeam::Style style;
        QString title;
        QString text;
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // A new empty folder outside the data folder.
    QString NewFolder(const QString& name) const;
    static void WriteFile(const QString& path, const QByteArray& bytes);
    static QByteArray Read(const QString& path);

    // What the user does in the key-press and key-release of one key, as the window gets them.
    static void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      bool autoRepeat = false);
    static void Release(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                        bool autoRepeat = false);
    static void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The texts of the boxes shown, and forgets them.
    QStringList TakeBoxes();

    QTemporaryDir home;
    Mailcore::DataPaths data;
    std::deque<QString> folders;                          // the chooser's answers; empty: cancelled
    std::deque<Platform::MessageBoxSeam::Answer> answers; // answers to questions
    std::vector<Box> boxes;
    QStringList chooserTitles;
    QStringList readOnly; // folders that lie on a read-only drive

private:
    QByteArray savedData;
    QByteArray savedConfig;
};
