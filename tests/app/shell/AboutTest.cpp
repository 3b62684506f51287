/*
 * Tests the About window and the help commands against addresses the fixture writes into the
 * settings. Keys in the About window act on release. Mail drafts keep their texts through URL
 * encoding. Each Help item opens the page built from those settings. The support draft is the same
 * from the menu, the tray and the About window. Requests are caught through the About window's
 * signals or the fixture's list of opened addresses.
 */
#include "CommandFixture.h"
#include "app/shell/HelpAddresses.h"
#include "app/shell/TrayMenu.h"
#include "app/shell/frmPubAbout.h"
#include "mailcore/data/Tips.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace Testing {
namespace {

class AboutTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        // SiteBase and HelpBase end in a slash and BlogURL does not, while ProductPage and
        // DownloadPage carry queries and fragments, so the tests show how each address is joined
        // and encoded.
        WriteSetting(QStringLiteral("SiteBase"), QStringLiteral("https://site.example/c/"));
        WriteSetting(QStringLiteral("HelpBase"), QStringLiteral("https://site.example/manual/"));
        WriteSetting(QStringLiteral("ProductPage"),
                     QStringLiteral("https://site.example/p?a=1&b=2#top"));
        WriteSetting(QStringLiteral("MakerURL"), QStringLiteral("https://maker.example/"));
        WriteSetting(QStringLiteral("BlogURL"), QStringLiteral("https://blog.example"));
        WriteSetting(QStringLiteral("SupportEmail"), QStringLiteral("help@site.example"));
        WriteSetting(QStringLiteral("DownloadPage"),
                     QStringLiteral("https://site.example/get?v=6&x=#d"));
    }
    // The tips file the About window is built with, taken from the folder Tips currently points
    // at.
    QString TipsFile() { return Mailcore::Tips::Folder() + QStringLiteral("/tips.dll"); }
};

TEST_F(AboutTest, KeysOnRelease) {
    Tavrel::frmPubAbout about(TipsFile());
    QStringList requests;
    QObject::connect(&about, &Tavrel::frmPubAbout::OpenRequested,
                     [&](const QString& address) { requests << address; });
    QObject::connect(&about, &Tavrel::frmPubAbout::SupportRequested,
                     [&] { requests << QStringLiteral("support"); });
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers shift;
        const char* opens; // nullptr: nothing
    };
    // Each key is pressed and released separately. Nothing may be requested on the press. On
    // release, F1 opens HelpBase plus about.htm whatever the modifiers, while Alt+H and Alt+F act
    // only with Alt alone.
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, "https://site.example/manual/about.htm"},
        {Qt::Key_F1, Qt::ShiftModifier, "https://site.example/manual/about.htm"},
        {Qt::Key_F1, Qt::ControlModifier | Qt::AltModifier,
         "https://site.example/manual/about.htm"},
        {Qt::Key_H, Qt::AltModifier, "https://site.example/p?a=1&b=2#top"},
        {Qt::Key_F, Qt::AltModifier, "support"},
        {Qt::Key_H, Qt::ControlModifier, nullptr},
        {Qt::Key_H, Qt::ShiftModifier, nullptr},
        {Qt::Key_H, Qt::NoModifier, nullptr},
        {Qt::Key_H, Qt::AltModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_F, Qt::ControlModifier, nullptr},
    };
    about.show();
    for (const Case& c : cases) {
        requests.clear();
        QTest::keyPress(&about, c.key, c.shift);
        EXPECT_TRUE(requests.isEmpty()) << "on press " << c.key;
        QTest::keyRelease(&about, c.key, c.shift);
        EXPECT_EQ(requests, c.opens ? QStringList{QLatin1String(c.opens)} : QStringList())
            << c.key << " " << c.shift.toInt();
    }
    // None of these keys closes the window.
    EXPECT_TRUE(about.isVisible());

    // The window ends 90 twips right of and below its frame.
    const QRect frame = about.fra()->geometry();
    EXPECT_EQ(about.size(), QSize(frame.right() + 1 + 6, frame.bottom() + 1 + 6));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Corvimo"));
    EXPECT_EQ(about.sbtWeb()->toolTip(), QStringLiteral("sbtWeb"));
}

TEST_F(AboutTest, MailDraftsKeepEveryCharacterOfTheirTexts) {
    const QUrl support(Tavrel::HelpAddresses::SupportDraft());
    EXPECT_EQ(support.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(support.path(), QStringLiteral("help@site.example"));
    EXPECT_FALSE(QUrlQuery(support).queryItemValue(QStringLiteral("subject")).isEmpty());

    const QString draft = Tavrel::HelpAddresses::Recommendation();
    // Newline, '#' and space must all appear percent-encoded. A raw '#' would cut the rest of the
    // draft off as a fragment.
    for (QChar raw : {u'\n', u'#', u' '})
        EXPECT_FALSE(draft.contains(raw)) << draft.toStdString();
    const QUrl url(draft);
    // An empty path means the draft names no recipient.
    EXPECT_TRUE(url.path().isEmpty());
    const QUrlQuery query(url);
    // Exactly two items shows that the '&' inside the product page address was encoded. Left raw,
    // it would split the body into more items.
    EXPECT_EQ(query.queryItems().size(), 2);
    // Fully decoded, the body must hold the product page and download addresses character for
    // character, query, '&' and fragment included.
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(
        body.contains(QStringLiteral("\nProduct page: https://site.example/p?a=1&b=2#top\n")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Download: https://site.example/get?v=6&x=#d")));
}

TEST_F(AboutTest, HelpCommandsOpenTheirPages) {
    const std::pair<const char*, const char*> table[] = {
        {"menhh", "https://site.example/c/help"},
        {"menho", "https://site.example/c/help/overview/operational-flowchart.htm"},
        {"menhf", "https://site.example/c/faq.htm"},
        {"menhw", "https://site.example/p?a=1&b=2#top"},
        {"menhb", "https://blog.example"},
        {"menhr", "https://blog.example/feed"},
        {"menht", "https://site.example/c/support.htm"}};
    for (const auto& [key, address] : table) {
        // Cleared for each item, so each command must open exactly one address.
        opened.clear();
        Item(key)->trigger();
        EXPECT_EQ(opened, QStringList{QLatin1String(address)}) << key;
    }
    opened.clear();
    Item("menhe")->trigger();
    EXPECT_EQ(opened, QStringList{Tavrel::HelpAddresses::Recommendation()});
}

TEST_F(AboutTest, OneSupportDraftFromMenuTrayAndAbout) {
    Main().show();
    Item("menhc")->trigger();
    for (QAction* action : Main().TrayMenuHolder().ment()->actions())
        if (action->objectName() == QLatin1String("mentc"))
            action->trigger();
    // Through the About window, opened from the status bar's version panel.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<Tavrel::frmPubAbout*>(QApplication::activeModalWidget());
        if (!about)
            return;
        about->sbtMailer()->click();
        about->sbtClose()->click();
    });
    Main().stb_PanelClick(2);
    // Three requests, from the menu, the tray and the About window, each equal to the one support
    // draft.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], Tavrel::HelpAddresses::SupportDraft());
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2], opened[0]);
}

} // namespace
} // namespace Testing
