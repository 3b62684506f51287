/*
 * Checks the contacts commands: the two menu items, the toolbar button and sbt[0]. They must stay
 * disabled, with a tooltip naming the settings file, until a ContactsProgram key exists. A shell
 * script stands in for the program and appends one line to a marker file each time it starts, so
 * counting lines counts starts. The picker's question is answered through the fixture's answer,
 * and boxes collects every message shown.
 */
#include "CommandFixture.h"
#include "app/shell/MainControls.h"
#include "mailcore/data/UserSettings.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace Testing {
namespace {

using Answer = Platform::MessageBoxSeam::Answer;

class ContactsTest : public CommandFixture {
protected:
    // The Contacts button of the toolbar.
    QAction* Button() {
        // Finds the button by its caption; if no action has that caption the result is nullptr.
        for (QAction* action : Main().ToolBar().Bar()->actions())
            if (action->text() == QLatin1String("Contacts"))
                return action;
        return nullptr;
    }
    QList<QObject*> Commands() {
        // Every call to Item goes through Main(), so the first call to Commands builds the window
        // with whatever settings exist at that point.
        return {Item("menta"), Item("mentsk"), Button(), Main().Controls().sbt[0]};
    }
    // A program that notes each start in a file.
    QString Script() {
        const QString path = folder.filePath(QStringLiteral("contacts.sh"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The marker path is quoted, so a folder with spaces in its name still works.
        script.write("#!/bin/sh\necho started >> \"" + Marker().toUtf8() + "\"\n");
        script.close();
        // The owner-execute bit lets the program be started directly by its path.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        return path;
    }
    QString Marker() { return folder.filePath(QStringLiteral("started")); }
    // The starts noted so far, after waiting for the expected count or a short while.
    int Starts(int expected) {
        (void)QTest::qWaitFor(
            [&] {
                QFile file(Marker());
                return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= expected;
            },
            expected ? 5000 : 500);
        QFile file(Marker());
        // A missing marker counts as zero starts.
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
};

TEST_F(ContactsTest, WithoutAProgramTheCommandsAreDisabledAndSayWhereToSetOne) {
    Main().Form_Load();
    // The expected tooltip is the key followed by the settings path, e.g. "NO_CONTACTS_PROGRAM
    // /…/settings".
    const QString tip = QStringLiteral("NO_CONTACTS_PROGRAM ") + Mailcore::UserSettings::FilePath();
    for (QObject* command : Commands()) {
        EXPECT_FALSE(command->property("enabled").toBool()) << command->objectName().toStdString();
        EXPECT_EQ(command->property("toolTip").toString(), tip)
            << command->objectName().toStdString();
    }
}

TEST_F(ContactsTest, OnlyYesStartsTheProgramFromThePicker) {
    // The setting is written before Commands() first builds the window, so the window starts with
    // a program already configured.
    WriteSetting(QStringLiteral("ContactsProgram"), Script());
    for (QObject* command : Commands())
        EXPECT_TRUE(command->property("enabled").toBool()) << command->objectName().toStdString();

    // Both No and Cancel refuse; each one asks once, which gives two SEL_WIN_CON boxes and no
    // start.
    for (Answer refused : {Answer::No, Answer::Cancel}) {
        answer = refused;
        Item("mentsk")->trigger();
    }
    EXPECT_EQ(Starts(0), 0);
    EXPECT_EQ(boxes, (QStringList{"SEL_WIN_CON", "SEL_WIN_CON"}));

    answer = Answer::Yes;
    // With Yes, clicking sbt[0] asks a third time and starts the program once.
    Main().Controls().sbt[0]->click();
    EXPECT_EQ(Starts(1), 1);

    // The Tools item starts it without asking.
    Item("menta")->trigger();
    EXPECT_EQ(Starts(2), 2);
    // The box count stays at three, which shows that menta started the program without asking.
    EXPECT_EQ(boxes.size(), 3);
}

TEST_F(ContactsTest, AProgramThatCannotStartIsNamed) {
    const QString missing = folder.filePath(QStringLiteral("no-such-contacts"));
    WriteSetting(QStringLiteral("ContactsProgram"), missing);
    Item("menta")->trigger();
    answer = Answer::Yes;
    Main().Controls().sbt[0]->click();
    // The box quotes the missing path and names the settings file. menta shows it directly, while
    // sbt[0] asks first, which gives the order named, SEL_WIN_CON, named.
    const QString named = u'\'' + missing + QStringLiteral("' CONTACTS_NOT_STARTED ") +
                          Mailcore::UserSettings::FilePath();
    EXPECT_EQ(boxes, (QStringList{named, "SEL_WIN_CON", named}));
}

} // namespace
} // namespace Testing
