// A schedule file of any bytes: each line parsed and judged for a few minutes of the year, as
// the scheduler's scan does.
// links: mailcore
#include "mailcore/schedule/DueRules.h"
#include "mailcore/schedule/LineFile.h"
#include "tests/fuzz/FuzzInput.h"

#include <QDate>
#include <QTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = Fuzz::WriteFile(QStringLiteral("sche_T.dll"), Fuzz::Bytes(data, size));
    const auto lines = Mailcore::LineFile::Read(path);
    if (!lines)
        return 0;
    for (const QString& line : *lines) {
        for (const QDate& date : {QDate(2026, 2, 28), QDate(2028, 2, 29), QDate(2026, 12, 31)})
            Mailcore::DueRules::IsDue(line, date, QTime(8, 30));
    }
    return 0;
}
