#include "StoreHome.h"

#include "mailcore/ErrorPolicy.h"
#include "mailcore/data/DataFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdlib>

using Mailcore::DataFolders;
using Mailcore::ErrorPolicy;

namespace {

TEST(ErrorPolicyTest, OnlyTheWholeCommandLineSlashDSurfacesFailures) {
    const struct {
        QStringList arguments;
        bool debug;
    } cases[] = {{{"/D"}, true},       {{"/d"}, true},  {{}, false},
                 {{"/D", "x"}, false}, {{"-D"}, false}, {{"/DEBUG"}, false}};
    for (const auto& c : cases) {
        ErrorPolicy::Init(c.arguments);
        EXPECT_EQ(ErrorPolicy::Debug(), c.debug) << c.arguments.join(' ').toStdString();
    }
    ErrorPolicy::Debug(false);
    EXPECT_FALSE(ErrorPolicy::Check(false, QStringLiteral("skipped")));
    EXPECT_FALSE(ErrorPolicy::Run(QStringLiteral("thrown"), []() -> bool { throw 1; }));
}

// A worker's failure under "/D" waits for the application's thread to report it: a wait of
// that thread for the worker (a dialog that closes while its work runs) reports it and ends the
// program, rather than wait for ever.
TEST(ErrorPolicyTest, AWaitForAWorkerThatFailedEndsWithItsReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ErrorPolicy::Debug(true);
            QThread* worker = QThread::create([] { ErrorPolicy::Check(false, "import"); });
            worker->start();
            while (!worker->wait(QDeadlineTimer(100)))
                ErrorPolicy::ReportWaiting();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "Failed: import");
}

class ErrorPolicyStoreTest : public StoreHome {
protected:
    // A file where the data folder's "data" folder belongs: every folder and file below it
    // fails to be made.
    void BlockDataFolder() {
        const Mailcore::DataPaths p = Mailcore::DataPaths::FromRoot(DataHome());
        ASSERT_TRUE(QDir().mkpath(p.DataFolder));
        Write(p.DataPath, "not a folder");
    }
};

TEST_F(ErrorPolicyStoreTest, WithoutSlashDAFailedFolderIsSkipped) {
    BlockDataFolder();
    EXPECT_TRUE(DataFolders::InitDataFolders());
    const Mailcore::DataPaths& p = DataFolders::Paths();
    EXPECT_TRUE(QFileInfo(p.MarkerFile).isFile());
    EXPECT_TRUE(QFileInfo(p.psLogsPath).isDir());
    EXPECT_FALSE(QFileInfo::exists(p.psOptionsFile));
    EXPECT_EQ(Read(p.DataPath), "not a folder");
}

TEST_F(ErrorPolicyStoreTest, WithSlashDTheFirstFailureEndsTheProgramWithAReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BlockDataFolder();
    EXPECT_EXIT(
        {
            ErrorPolicy::Init({QStringLiteral("/D")});
            DataFolders::InitDataFolders();
        },
        testing::ExitedWithCode(1), "Failed: create .*/Zelo/Korb/data");
}

} // namespace
