#include "mailcore/schedule/SendQueue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A rename in the Templates Manager carries the queued name along: it keeps its place, stands
// once, and a queue without it or without a file is left as it is.
TEST(SendQueue, ARenamedTemplateKeepsItsPlaceOnce) {
    const struct {
        const char* what;
        QByteArray before, after;
    } cases[] = {
        {"queued once", "A\r\nOld\r\nB\r\n", "A\r\nNew\r\nB\r\n"},
        {"queued twice", "Old\r\nA\r\nOld\r\n", "New\r\nA\r\n"},
        {"the new name queued already", "New\r\nOld\r\n", "New\r\n"},
        {"the old name in another letter case is another name", "old\r\n", "old\r\n"},
        {"not queued", "A\r\n", "A\r\n"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("queues.dll");
    const Mailcore::SendQueue queue(file);
    for (const auto& c : cases) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.before);
        out.close();
        queue.Rename("Old", "New");
        EXPECT_EQ(Read(file), c.after) << c.what;
    }
    ASSERT_TRUE(QFile::remove(file));
    queue.Rename("Old", "New");
    queue.Remove("Old");
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
