// The way between the window and a real WebEngine page: text of several pieces crosses whole
// both ways, characters beyond U+FFFF on the cuts included, and a page that ends answers every
// waiting call with nothing at once, once.
#include "app/editor/PageBridge.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <utility>

using Tavrel::PageBridge;

namespace {

// A page stopped, so it answers nothing until it goes on again.
class Stopped {
public:
    explicit Stopped(qint64 pid) : pid_(pid_t(pid)) { ::kill(pid_, SIGSTOP); }
    ~Stopped() { ::kill(pid_, SIGCONT); }

private:
    pid_t pid_;
};

} // namespace

TEST(PageBridge, TextCrossesInPiecesAndAnEndedPageAnswersEveryWaitingCallAtOnce) {
    QWebEngineView view;
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.page()->setHtml(QStringLiteral("<html><body></body></html>"));
    ASSERT_TRUE(loaded.wait(60000));
    PageBridge* bridge = nullptr;
    PageBridge own(&view, [&bridge](const QString& script, PageBridge::Answer done, bool) {
        bridge->Call(script, std::move(done));
    });
    bridge = &own;

    // What the page gives back of a text given in pieces by turn (Give) or a piece per answer
    // (Hand); nothing when it gave nothing.
    const auto roundTrip = [&own](const QString& text, bool handed) {
        std::optional<std::optional<QString>> taken;
        const auto take = [&](const std::optional<QString>& given) {
            if (!given) {
                taken.emplace(std::nullopt);
                return;
            }
            own.Take(*given, [&taken](const std::optional<QString>& back) { taken = back; });
        };
        if (handed)
            own.Hand(text, take);
        else
            take(own.Give(text));
        EXPECT_TRUE(QTest::qWaitFor([&] { return taken.has_value(); }, 60000));
        return taken.value_or(std::nullopt);
    };
    // Over two pieces of half a megabyte, with what a script literal must escape; and a
    // character beyond U+FFFF across each cut of the pieces.
    const QString texts[] = {
        QStringLiteral("Grüße \"quoted\" 'single' \\ back\nline\u2028sep </script> ")
            .repeated(24000),
        QString(QString(512 * 1024 - 1, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80")).repeated(3)};
    for (const QString& text : texts)
        for (const bool handed : {false, true}) {
            const std::optional<QString> back = roundTrip(text, handed);
            ASSERT_TRUE(back.has_value()) << handed;
            EXPECT_EQ(back->size(), text.size()) << handed;
            EXPECT_TRUE(*back == text) << handed;
        }

    int answers = 0;
    std::optional<QVariant> answer = QVariant(QStringLiteral("none yet"));
    ASSERT_GT(view.page()->renderProcessPid(), 0);
    {
        Stopped stopped(view.page()->renderProcessPid());
        own.Call(QStringLiteral("1 + 1"), [&](const std::optional<QVariant>& value) {
            ++answers;
            answer = value;
        });
        EXPECT_TRUE(own.WaitingLongerThan(-1));
        own.PageEnded(false);
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(answer.has_value());
        EXPECT_FALSE(own.WaitingLongerThan(-1));
        EXPECT_FALSE(own.Gone());
    }
    // The page's own late answer reaches no one; the page goes on answering.
    std::optional<QVariant> later;
    own.Call(QStringLiteral("2 + 2"), [&later](const std::optional<QVariant>& value) {
        later = value.value_or(QVariant(QStringLiteral("nothing")));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.has_value(); }, 60000));
    EXPECT_EQ(later->toInt(), 4);
    EXPECT_EQ(answers, 1);

    // Ended for good: every later call is answered with nothing at once.
    own.PageEnded(true);
    EXPECT_TRUE(own.Gone());
    bool none = false;
    own.Call(QStringLiteral("3"),
             [&none](const std::optional<QVariant>& value) { none = !value.has_value(); });
    EXPECT_TRUE(none);
    bool handed = true;
    own.Hand(texts[0],
             [&handed](const std::optional<QString>& given) { handed = given.has_value(); });
    EXPECT_FALSE(handed);
}
