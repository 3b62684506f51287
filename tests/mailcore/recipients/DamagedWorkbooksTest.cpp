#include "mailcore/recipients/RecipientReader.h"
#include "smtp/Message.h"
#include "tests/support/TableShard.h"
#include "tests/support/workbooks/PythonWorkbook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>

using Mailcore::RecipientReader;
using Mailcore::SheetChoice;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A damaged copy as a user receives one: a few bytes overwritten or bits flipped, now and then
// a stretch cut out or repeated.
QByteArray Mutate(QByteArray bytes, std::mt19937& random) {
    const int edits = std::uniform_int_distribution<int>(1, 12)(random);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const auto at = std::uniform_int_distribution<qsizetype>(0, bytes.size() - 1)(random);
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
            bytes.remove(at, std::uniform_int_distribution<qsizetype>(1, 64)(random));
            break;
        case 1:
            bytes.insert(at,
                         bytes.mid(at, std::uniform_int_distribution<qsizetype>(1, 64)(random)));
            break;
        case 2:
        case 3:
        case 4:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            break;
        default:
            bytes[at] = static_cast<char>(random());
        }
    }
    return bytes;
}

bool IsCandidateRow(const QString& row) {
    return row.endsWith(u'>') ? row.contains(QLatin1String(" <"))
                              : Qpx::Message().CheckMailAddr(row);
}

// Several hundred damaged workbooks through the reader the select-recipients dialog uses: a
// file that crashes or hangs the parser must not take this process down; each file gives its
// rows or none.
TEST(DamagedWorkbooksTest, EveryDamagedFileIsReadOrUnreadableAndTheReaderSurvives) {
    QTemporaryDir dir;
    const RecipientReader reader;
    const auto all = [](const QStringList&) {
        return SheetChoice{SheetChoice::Kind::All, {}};
    };
    std::mt19937 random(7411);
    const auto shard = Testing::TableShard::FromEnvironment();
    int index = 0;
    for (const char* extension : {".xls", ".xlsx"}) {
        SCOPED_TRACE(extension);
        const QString valid = dir.filePath(QStringLiteral("team") + QLatin1String(extension));
        ASSERT_TRUE(Testing::MakeWorkbook("make-team", valid));
        const QStringList original = reader.Read(valid, QStringLiteral("2"), {}, all);
        ASSERT_EQ(original.size(), 5);
        const QByteArray bytes = ReadAll(valid);
        int readable = 0;
        for (int i = 0; i < 150; ++i) {
            // Every case is made, so each keeps its bytes whichever part of the table runs.
            const QByteArray mutated = Mutate(bytes, random);
            if (!shard.Takes(index++))
                continue;
            const QString damaged =
                dir.filePath(QStringLiteral("damaged%1").arg(i) + QLatin1String(extension));
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(mutated);
            file.close();
            const QStringList rows = reader.Read(damaged, QStringLiteral("2"), {}, all);
            for (const QString& row : rows)
                EXPECT_TRUE(IsCandidateRow(row))
                    << damaged.toStdString() << ": " << row.toStdString();
            readable += rows.isEmpty() ? 0 : 1;
        }
        // Damage in a cell's text or the slack of a file leaves it readable.
        EXPECT_GT(readable, 0);
    }
}

} // namespace
