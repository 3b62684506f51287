/*
 * Checks two things about SendSettings. First, its proxy line counts only when the Use value is
 * exactly "True". Second, FromFile reads the options file afresh on each call, taking the proxy
 * switch, the Default proxy line and the OBO Interval from it.
 */
#include "mailcore/sending/SendSettings.h"
#include "mailcore/data/DataFolders.h"

#include <gtest/gtest.h>

#include <QFile>

using Mailcore::SendSettings;

TEST(SendSettings, ProxyOnlyWhenUseIsExactlyTrue) {
    // Tab-separated proxy entry with seven fields; the same text is expected back unchanged when
    // the switch is on.
    const QString line = QStringLiteral("Socks5\tproxy\t1080\tN\t\t\t/PSEND");
    EXPECT_EQ((SendSettings{"True", line, {}}).ActiveProxyLine(), line);
    // Lowercase "true" gives no proxy line, so the comparison is case-sensitive.
    EXPECT_TRUE((SendSettings{"true", line, {}}).ActiveProxyLine().isEmpty());
    EXPECT_TRUE((SendSettings{"False", line, {}}).ActiveProxyLine().isEmpty());
}

// The scheduler reads the options file afresh, so a change made by the main program counts.
TEST(SendSettings, FromFileReadsTheOptionsFileEachTime) {
    ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
    const QString options = Mailcore::DataFolders::Paths().psOptionsFile;
    auto write = [&](const char* text) {
        QFile file(options);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    QFile proxies(Mailcore::DataFolders::Paths().psProxyFile);
    ASSERT_TRUE(proxies.open(QIODevice::WriteOnly));
    // The proxy file holds the same line that the options file names as Default.
    proxies.write("Socks5\tp\t1\tN\t\t\t/PSEND\r\n");
    proxies.close();
    write("[Proxy Server]\r\nUse=True\r\nDefault=Socks5\tp\t1\tN\t\t\t/PSEND\r\n"
          "[Other]\r\nOBO Interval=7\r\n");
    SendSettings settings = SendSettings::FromFile();
    EXPECT_EQ(settings.ProxyUse, QStringLiteral("True"));
    EXPECT_EQ(settings.ProxyLine, QStringLiteral("Socks5\tp\t1\tN\t\t\t/PSEND"));
    // PauseSeconds returns the OBO Interval of the [Other] section, here 7.
    EXPECT_EQ(settings.PauseSeconds(), 7);
    // The second write has no Default line and turns the switch off, so the reread settings must
    // show no active proxy.
    write("[Proxy Server]\r\nUse=False\r\n[Other]\r\nOBO Interval=400\r\n");
    settings = SendSettings::FromFile();
    EXPECT_TRUE(settings.ActiveProxyLine().isEmpty());
    // An interval of 400 is expected to come back as 300.
    EXPECT_EQ(settings.PauseSeconds(), 300);
}
