#include "platform/workbook/WorkbookTransfer.h"

#include <gtest/gtest.h>

#include <QDataStream>

using Platform::WorkbookTransfer;

namespace {

constexpr quint32 BeginMark = 0x43574231; // "CWB1"
constexpr quint32 EndMark = 0x454E4421;   // "END!"
constexpr quint32 Huge = 0x7FFFFFF0;

template <typename Write> QByteArray Answer(Write write) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    write(stream);
    return bytes;
}

// The reader program's answer as the main program takes it from the pipe. A damaged answer may
// claim counts and lengths far beyond its own size: it is refused before anything is reserved
// for them.
TEST(WorkbookTransferTest, DamagedCountsAndLengthsAreRefusedAndAWholeAnswerIsRead) {
    const QByteArray whole = Answer([](QDataStream& s) {
        s << BeginMark << QStringList{"Team"} << true << true << qint64(1) << QString("Ann")
          << QString("ann@example.com") << EndMark;
    });
    const auto book = WorkbookTransfer::Read(whole);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Names, QStringList{"Team"});
    ASSERT_EQ(book->Sheets.size(), 1);
    ASSERT_TRUE(book->Sheets[0]);
    ASSERT_EQ(book->Sheets[0]->size(), 1);
    EXPECT_EQ(book->Sheets[0]->at(0).B, "ann@example.com");

    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"sheet count", Answer([](QDataStream& s) { s << BeginMark << quint32(0x31000000); })},
        {"mark, then a sheet count",
         Answer([](QDataStream& s) { s << quint32(0x4357426B) << Huge; })},
        {"name length", Answer([](QDataStream& s) { s << BeginMark << quint32(1) << Huge; })},
        {"row count", Answer([](QDataStream& s) {
             s << BeginMark << QStringList{"Team"} << true << true << qint64(Huge);
         })},
        {"cell length", Answer([](QDataStream& s) {
             s << BeginMark << QStringList{"Team"} << true << true << qint64(1) << Huge;
         })},
        {"cut off", whole.left(whole.size() - 1)},
    };
    for (const auto& answer : damaged)
        EXPECT_FALSE(WorkbookTransfer::Read(answer.bytes)) << answer.what;
}

} // namespace
