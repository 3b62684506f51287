/*
 * Checks the order in which AccountFallback tries candidates. For proxies it tries the options
 * file's default first, then the proxy file's lines in order. For SMTP accounts it tries the given
 * account, then the default, then each other file line. ScriptedTests stands in for the real
 * checks and records every question asked.
 */
#include "scheduler/AccountFallback.h"

#include "SchedulerFixture.h"

#include "platform/ini/IniFile.h"

namespace {

// Answers from a list of working lines and records every line it was asked about.
class ScriptedTests : public Tavrels::CandidateTests {
public:
    QStringList working;
    QStringList asked;
    bool TestProxy(const QString& line) override {
        asked << line;
        return working.contains(line);
    }
    // The account and its proxy are recorded joined by '|', so each expected entry also shows
    // which proxy the check was given.
    bool TestSMTPAccount(const QString& line, const QString& proxy) override {
        asked << line + u'|' + proxy;
        return working.contains(line);
    }
};

class AccountFallbackTest : public SchedulerTest::DataFolderTest {
protected:
    void SetDefault(const char* section, const QString& line) {
        Platform::IniFile::Write(paths.psOptionsFile, QLatin1String(section), "Default", line);
    }
    // Built anew for each call, so it reads the files as they stand at that moment.
    Tavrels::AccountFallback Fallback() {
        return Tavrels::AccountFallback(paths.psOptionsFile, paths.psProxyFile, paths.psSMTPFile,
                                        tests);
    }
    ScriptedTests tests;
};

TEST_F(AccountFallbackTest, ProxyDefaultFirstThenTheFileInOrder) {
    WriteLines(paths.psProxyFile, {"p1", "pd", "p2", "p3"});
    SetDefault("Proxy Server", "pd");
    tests.working = {"pd", "p2"};
    EXPECT_EQ(Fallback().ChooseProxy(), "pd");
    EXPECT_EQ(tests.asked, QStringList{"pd"});

    tests.asked.clear();
    tests.working = {"p2", "p3"};
    EXPECT_EQ(Fallback().ChooseProxy(), "p2");
    // pd fails, so the file is walked from its top; pd is skipped there rather than asked again.
    EXPECT_EQ(tests.asked, (QStringList{"pd", "p1", "p2"}));

    tests.asked.clear();
    tests.working.clear();
    // With nothing working the result is an empty string, and each line was asked exactly once.
    EXPECT_EQ(Fallback().ChooseProxy(), "");
    EXPECT_EQ(tests.asked, (QStringList{"pd", "p1", "p2", "p3"}));
}

TEST_F(AccountFallbackTest, AccountThenDefaultThenEveryOtherLineInFileOrder) {
    WriteLines(paths.psSMTPFile, {"a1", "tmpl", "dflt", "a2", "a2", "a3"});
    SetDefault("SMTP Account", "dflt");
    const struct {
        QString account;
        QStringList working;
        QString chosen;
        QStringList asked;
    } cases[] = {
        {"tmpl", {"tmpl"}, "tmpl", {"tmpl|P"}},
        {"tmpl", {"dflt"}, "dflt", {"tmpl|P", "dflt|P"}},
        {"dflt", {"a3"}, "a3", {"dflt|P", "a1|P", "tmpl|P", "a2|P", "a2|P", "a3|P"}},
        {"tmpl", {}, "", {"tmpl|P", "dflt|P", "a1|P", "a2|P", "a2|P", "a3|P"}},
    };
    // In the third case the account is the default itself, so it is asked only once; a2 is asked
    // twice because the file lists it twice.
    for (const auto& c : cases) {
        tests.asked.clear();
        tests.working = c.working;
        EXPECT_EQ(Fallback().ChooseSMTPAccount(c.account, "P"), c.chosen);
        EXPECT_EQ(tests.asked, c.asked) << c.account.toStdString();
    }
}

} // namespace
