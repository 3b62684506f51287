// tavrel-workbook: parses one workbook for the main program and hands back its sheet names and
// rows on standard output. It runs apart so that a damaged file can crash only this process,
// and under limits so that it cannot eat the machine.
// Arguments: path, part cap in bytes, text cap in bytes, row cap, address space in bytes,
// processor seconds. One run answers with the sheet names and every sheet's rows.
#include "platform/process/CoreDumpGuard.h"
#include "platform/workbook/WorkbookParser.h"
#include "platform/workbook/WorkbookTransfer.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/resource.h>

namespace {

void Limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Platform::CoreDumpGuard::Apply();
    if (argc != 7)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    Platform::WorkbookLimits limits;
    limits.PartBytes = QByteArray(argv[2]).toLongLong();
    limits.TextBytes = QByteArray(argv[3]).toLongLong();
    limits.Rows = QByteArray(argv[4]).toInt();
    const qint64 memory = QByteArray(argv[5]).toLongLong();
    const int seconds = QByteArray(argv[6]).toInt();
    if (limits.PartBytes <= 0 || limits.TextBytes <= 0 || limits.Rows <= 0 || memory <= 0 ||
        seconds <= 0)
        return 2;
    // The sanitizer reserves terabytes of address space for its shadow memory.
    if (!UnderAddressSanitizer())
        Limit(RLIMIT_AS, static_cast<rlim_t>(memory));
    Limit(RLIMIT_CPU, static_cast<rlim_t>(seconds));
    // It writes only the plain copy of a .xls it hands freexl, in memory, which is the file's
    // workbook stream and its tables.
    Limit(RLIMIT_FSIZE, static_cast<rlim_t>(2 * QFileInfo(path).size() + (1 << 20)));

    const auto book = Platform::WorkbookParser::Open(path, limits);
    if (!book)
        return 1;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    return Platform::WorkbookTransfer::Write(out, *book) && out.flush() ? 0 : 1;
}
