#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Testing {

// The part of a long table test that this process runs. CTest runs such a test as several
// entries side by side, each with CORVIMO_TEST_SHARD="k/n": that entry takes every n-th case
// from the k-th. Without the variable the process takes every case, as when run by hand.
class TableShard {
public:
    static TableShard FromEnvironment() {
        const QStringList parts = qEnvironmentVariable("CORVIMO_TEST_SHARD").split(u'/');
        bool indexOk = false;
        bool countOk = false;
        const int index = parts.value(0).toInt(&indexOk);
        const int count = parts.value(1).toInt(&countOk);
        if (parts.size() != 2 || !indexOk || !countOk || count < 1 || index < 0 || index >= count)
            return {};
        return {index, count};
    }

    bool Takes(int caseIndex) const { return caseIndex % count == index; }
    // How many of total cases this part takes.
    int Share(int total) const { return total / count + (index < total % count ? 1 : 0); }

    int index = 0;
    int count = 1;
};

} // namespace Testing
