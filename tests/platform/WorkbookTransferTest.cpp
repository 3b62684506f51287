#include "platform/workbook/WorkbookTransfer.h"

#include <gtest/gtest.h>

#include <QtEndian>

using Platform::WorkbookTransfer;

namespace {

constexpr quint32 Huge = 0x7FFFFFF0;

// The reader program's framing: marks, then little-endian counts and lengths.
class Answer {
public:
    Answer& Mark(QByteArrayView mark) {
        bytes_.append(mark);
        return *this;
    }
    Answer& Count(quint32 value) {
        const quint32 little = qToLittleEndian(value);
        bytes_.append(reinterpret_cast<const char*>(&little), sizeof little);
        return *this;
    }
    Answer& Text(const QByteArray& utf8) { return Count(quint32(utf8.size())).Mark(utf8); }
    QByteArray Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The answer as the main program takes it from the pipe. A damaged answer may claim counts and
// lengths far beyond its own size: it is refused before anything is reserved for them.
TEST(WorkbookTransferTest, DamagedCountsAndLengthsAreRefusedAndAWholeAnswerIsRead) {
    const auto team = [] {
        return Answer().Mark("CWB2").Count(1).Text("Team");
    };
    const QByteArray whole =
        team().Mark("R").Count(1).Text("Ann").Text("ann@example.com").Mark("END!").Bytes();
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
        {"sheet count", Answer().Mark("CWB2").Count(0x31000000).Bytes()},
        {"mark, then a sheet count", Answer().Mark("CWBk").Count(Huge).Bytes()},
        {"name length", Answer().Mark("CWB2").Count(1).Count(Huge).Bytes()},
        {"row count", team().Mark("R").Count(Huge).Bytes()},
        {"cell length", team().Mark("R").Count(1).Count(Huge).Bytes()},
        {"rows of a sheet not read before", team().Mark("S").Count(0).Mark("END!").Bytes()},
        {"cut off", whole.left(whole.size() - 1)},
    };
    for (const auto& answer : damaged)
        EXPECT_FALSE(WorkbookTransfer::Read(answer.bytes)) << answer.what;
}

} // namespace
