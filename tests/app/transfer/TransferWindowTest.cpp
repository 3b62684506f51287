/*
 * Shared fixture for the transfer window tests. SetUp points the XDG data and config folders at
 * the temporary home, builds the data folders and a tips file, and swaps the file chooser, message
 * boxes and read-only check for handlers. These handlers record what was shown and reply from the
 * queues tests fill. A test queues folders and answers before the step that consumes them, then
 * reads what was shown through TakeBoxes. TearDown removes the handlers and puts the environment
 * back.
 */
#include "TransferWindowTest.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "platform/files/ReadOnlyVolume.h"
#include "platform/ui/CommonDialogSeam.h"
#include "tips/KeyTipsFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>

using Platform::CommonDialogSeam;
using Platform::MessageBoxSeam;

void TransferWindowTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    // Saved so TearDown can restore them; an unset variable is read as empty and so comes back set
    // but empty.
    savedData = qgetenv("XDG_DATA_HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    // Read only after InitDataFolders, so data names the folders just made under home.
    data = Mailcore::DataFolders::Paths();
    QDir().mkpath(home.path() + "/tips");
    Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(home.path() + "/tips"));
    // Each chooser call takes the front of folders: an empty entry is a cancel, any other is the
    // one file chosen, and with nothing queued the answer goes back as constructed.
    CommonDialogSeam::SetHandler([this](const CommonDialogSeam::Request& request) {
        chooserTitles << request.title;
        CommonDialogSeam::Answer answer;
        if (!folders.empty()) {
            answer.accepted = !folders.front().isEmpty();
            if (answer.accepted)
                answer.files << folders.front();
            folders.pop_front();
        }
        return answer;
    });
    MessageBoxSeam::SetHandler(
        [this](MessageBoxSeam::Style style, const QString& title, const QString& text) {
            // Every box is recorded, answered or not; once the queue is empty each later box gets
            // Ok.
            boxes.push_back({style, title, text});
            if (answers.empty())
                return MessageBoxSeam::Answer::Ok;
            const MessageBoxSeam::Answer answer = answers.front();
            answers.pop_front();
            return answer;
        });
    // A path counts as read-only only if the test has put it in readOnly.
    Platform::ReadOnlyVolume::SetCheck(
        [this](const QString& path) { return readOnly.contains(path); });
}

void TransferWindowTest::TearDown() {
    // Empty handlers, so nothing set up by this fixture is called after it is gone.
    CommonDialogSeam::SetHandler({});
    MessageBoxSeam::SetHandler({});
    Platform::ReadOnlyVolume::SetCheck({});
    Mailcore::Tips::Folder(QString());
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

QString TransferWindowTest::NewFolder(const QString& name) const {
    // Kept under home/outside, apart from the data and config folders; asking twice for one name
    // returns the same existing folder.
    const QString path = home.path() + "/outside/" + name;
    QDir().mkpath(path);
    return path;
}

void TransferWindowTest::WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate replaces any earlier content; an open that fails ends the test here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray TransferWindowTest::Read(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

void send(QWidget* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
          bool autoRepeat) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    // Sent at once to the window's handle, which exists only once the window has been shown.
    QApplication::sendEvent(window->windowHandle(), &event);
}

} // namespace

void TransferWindowTest::Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers,
                               bool autoRepeat) {
    send(window, QEvent::KeyPress, key, modifiers, autoRepeat);
}

void TransferWindowTest::Release(QWidget* window, int key, Qt::KeyboardModifiers modifiers,
                                 bool autoRepeat) {
    send(window, QEvent::KeyRelease, key, modifiers, autoRepeat);
}

void TransferWindowTest::Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    Press(window, key, modifiers);
    Release(window, key, modifiers);
}

QStringList TransferWindowTest::TakeBoxes() {
    // Only the texts, in the order the boxes appeared; clearing means the next call sees only
    // later boxes.
    QStringList texts;
    for (const Box& box : boxes)
        texts << box.text;
    boxes.clear();
    return texts;
}
