/*
 * Tests the update check. UpdateChecker fetches latestver.txt and update.txt from a base URL
 * through a Downloader. It then offers the upgrade in a message box, stays silent, or reports a
 * failure, depending on the mode and on what came back. Most tests serve the two files from a
 * temporary site folder through a local WebServer. Site writes those files, and Check runs a fresh
 * checker against the server through RunCheck, which keeps the event loop turning until Finished.
 * Other tests go through StartUp or the main window's Help menu.
 */
#include "CommandFixture.h"
#include "app/shell/Downloader.h"
#include "app/shell/NetworkDownloader.h"
#include "app/shell/StartUp.h"
#include "app/shell/UpdateChecker.h"
#include "mailcore/data/UserSettings.h"
#include "platform/process/InstanceLock.h"
#include "tests/app/support/FakeHtmlEditor.h"
#include "tests/support/peers/WebServer.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace Testing {
namespace {

using Answer = Platform::MessageBoxSeam::Answer;
using Style = Platform::MessageBoxSeam::Style;
using Tavrel::UpdateChecker;
using Mode = UpdateChecker::Mode;
using Result = UpdateChecker::Result;

// Counts the requests; for the cases that must make none.
class CountingDownloader : public Tavrel::Downloader {
public:
    // Counts the calls to Download, so the cases that must make no request can check that it is
    // still zero.
    int requests = 0;
    // Never touches the network: done is called at once with "6.0" while still inside the call.
    void Download(const QUrl&, int, qint64, Answer done) override {
        ++requests;
        done(QStringLiteral("6.0"));
    }
};

// Long enough for any busy machine; the checks end well before.
constexpr int Deadline = 120000;

// Runs a check to its end, the event loop going on meanwhile.
Result RunCheck(UpdateChecker& checker, Mode mode) {
    // The spy is made before Start, so a Finished emitted during Start itself, as with an answer
    // given at once, is still caught.
    QSignalSpy finished(&checker, &UpdateChecker::Finished);
    checker.Start(mode);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, Deadline));
    // If no Finished came within Deadline, Result(-1) is returned, which matches no result the
    // tests expect. Otherwise the first argument of the first emission is returned.
    return finished.isEmpty() ? Result(-1) : finished.first().first().value<Result>();
}

// The most memory the process has held so far, in KB.
qint64 PeakKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line reads like "VmHWM:   123456 kB"; mid(6) and trimmed give "123456 kB", and the first
    // word is 123456. If the file cannot be opened or has no such line, the result is 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

class UpdateCheckTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        // Installed after CommandFixture::SetUp, so it takes the place of the handler set there.
        // It also records each box's style.
        Platform::MessageBoxSeam::SetHandler(
            [this](Style style, const QString&, const QString& text) {
                styles << style;
                boxes << text;
                return answer;
            });
    }

    // The site's two files; a null text leaves the file out.
    void Site(const QByteArray& version, const QByteArray& notes) {
        for (const auto& [name, content] :
             {std::pair{"latestver.txt", version}, std::pair{"update.txt", notes}}) {
            QFile file(site.filePath(QLatin1String(name)));
            // A null QByteArray means "no file", so any earlier copy is removed; an empty but
            // non-null text would still be written as an empty file.
            if (content.isNull()) {
                file.remove();
                continue;
            }
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
    }
    Result Check(Mode mode) {
        // A new downloader and checker on each call, so nothing carries over between the checks of
        // a loop.
        Tavrel::NetworkDownloader net;
        UpdateChecker checker(net, web.baseUrl());
        return RunCheck(checker, mode);
    }

    QTemporaryDir site;
    Peers::WebServer web{site.path()};
    QList<Style> styles;
};

TEST_F(UpdateCheckTest, ANewerVersionIsOfferedWithItsNotesAsTheyCame) {
    ASSERT_NE(web.port(), 0);
    const QByteArray notes = "What is new:\r\n<b>bold</b> & more";
    // Each of these is taken as newer than the program's own version: "5.100" beats 5.22 because
    // the parts compare as numbers, an extra part counts, and the spaces and line break around "
    // 6.0\r\n" do not matter.
    for (const char* version : {"6.0", "5.100", "5.22.1", "5.22b", " 6.0\r\n"}) {
        Site(version, notes);
        for (Mode mode : {Mode::AtStartUp, Mode::OnRequest}) {
            boxes.clear();
            styles.clear();
            answer = Answer::Cancel;
            EXPECT_EQ(Check(mode), Result::Declined) << version;
            // The box text is the UPGRADE key, a blank line, then the notes exactly as served,
            // with CRLF and markup kept.
            EXPECT_EQ(boxes, QStringList{QStringLiteral("UPGRADE\n\n") + QString::fromUtf8(notes)})
                << version;
            // Only the style depends on the mode: OkCancel at start-up, QuestionOkCancel on
            // request.
            EXPECT_EQ(styles, QList<Style>{mode == Mode::AtStartUp ? Style::OkCancel
                                                                   : Style::QuestionOkCancel});
        }
    }
    answer = Answer::Ok;
    EXPECT_EQ(Check(Mode::OnRequest), Result::Accepted);
}

TEST_F(UpdateCheckTest, NoOfferIsSilentAtStartUpAndToldOnRequest) {
    ASSERT_NE(web.port(), 0);
    struct Case {
        const char* name;
        QByteArray version;
        QByteArray notes;
        QStringList onRequest;
    };
    // The own version counts as equal even with a line break or a trailing ".0", and 5.9.9 is
    // older because its 9 is less than 22. Text that does not read as a version, or a missing
    // version file, counts as NET_FAILED. Notes that are missing or only two characters long give
    // silence in both modes. In every case, boxes appear only on request.
    const Case cases[] = {
        {"own version", "5.22", "Notes", {"NO_NEWVER"}},
        {"own version with a line break", "5.22\r\n", "Notes", {"NO_NEWVER"}},
        {"own version with a zero", "5.22.0", "Notes", {"NO_NEWVER"}},
        {"an older version", "5.21", "Notes", {"NO_NEWVER"}},
        {"an older version of more parts", "5.9.9", "Notes", {"NO_NEWVER"}},
        {"no number", "new!", "Notes", {"NET_FAILED"}},
        {"a long error page", "<html><body>Not here</body></html>", "Notes", {"NET_FAILED"}},
        {"too short", "6.", "Notes", {"NET_FAILED"}},
        {"no version file", QByteArray(), "Notes", {"NET_FAILED"}},
        {"two-character notes", "6.0", "ok", {}},
        {"no notes", "6.0", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        Site(c.version, c.notes);
        for (Mode mode : {Mode::AtStartUp, Mode::OnRequest}) {
            boxes.clear();
            EXPECT_EQ(Check(mode), Result::NoOffer) << c.name;
            EXPECT_EQ(boxes, mode == Mode::AtStartUp ? QStringList() : c.onRequest) << c.name;
        }
    }

    // With the server stopped, both modes give NoOffer. boxes is cleared only once here, so the
    // single NET_FAILED also shows that the start-up check stayed silent.
    web.stop();
    Site("6.0", "Notes");
    boxes.clear();
    EXPECT_EQ(Check(Mode::AtStartUp), Result::NoOffer);
    EXPECT_EQ(Check(Mode::OnRequest), Result::NoOffer);
    EXPECT_EQ(boxes, QStringList{"NET_FAILED"});
}

// A site whose reply never ends: each file is cut off at a small limit and is no answer, so
// neither memory nor the time-outs (ten minutes here) go on it.
TEST_F(UpdateCheckTest, AnEndlessReplyIsCutOffAndIsNoAnswer) {
    Site("6.0", "Notes");
    // 600-second time-outs, so a pass shows that the size limit ended the read and not the clock.
    const UpdateChecker::Timeouts patient{600, 600};
    const qint64 before = PeakKb();
    for (const QString endless : {u"latestver.txt"_qs, u"update.txt"_qs}) {
        // The second argument names the file the server floods without end.
        Peers::WebServer flooding(site.path(), {endless});
        ASSERT_NE(flooding.port(), 0);
        boxes.clear();
        Tavrel::NetworkDownloader net;
        UpdateChecker checker(net, flooding.baseUrl(), patient);
        EXPECT_EQ(RunCheck(checker, Mode::OnRequest), Result::NoOffer) << endless.toStdString();
        // A flooded version file is a failure that is reported on request; flooded notes end
        // silently, just as missing notes do.
        EXPECT_EQ(boxes, endless == u"update.txt" ? QStringList() : QStringList{"NET_FAILED"})
            << endless.toStdString();
    }
    // VmHWM is in KB, so the peak may grow by less than 64 MiB over both floods.
    EXPECT_LT(PeakKb() - before, 64 * 1024);
}

// A site that takes the request and never answers: at the time-out the file is no answer.
TEST_F(UpdateCheckTest, ASilentSiteIsNoAnswerAtTheTimeOut) {
    Site("6.0", "Notes");
    const UpdateChecker::Timeouts brief{1, 1};
    for (const QString silent : {u"latestver.txt"_qs, u"update.txt"_qs}) {
        // The third argument names the file the server takes the request for but holds without
        // answering.
        Peers::WebServer held(site.path(), {}, {silent});
        ASSERT_NE(held.port(), 0);
        boxes.clear();
        Tavrel::NetworkDownloader net;
        UpdateChecker checker(net, held.baseUrl(), brief);
        EXPECT_EQ(RunCheck(checker, Mode::OnRequest), Result::NoOffer) << silent.toStdString();
        EXPECT_EQ(boxes, silent == u"update.txt" ? QStringList() : QStringList{"NET_FAILED"})
            << silent.toStdString();
    }
}

TEST_F(UpdateCheckTest, OnlyAnHttpsSiteIsAsked) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "NO_UPDATE_SITE"},
        {"  ", "NO_UPDATE_SITE"},
        {"http://127.0.0.1:1/", "UPDATE_NOT_HTTPS"},
        {"ftp://x.example/", "UPDATE_NOT_HTTPS"},
        {"https://", "NET_FAILED"}};
    for (const auto& [base, key] : cases) {
        CountingDownloader net;
        boxes.clear();
        UpdateChecker checker(net, QLatin1String(base));
        // The same checker runs in both modes, and boxes is cleared once, so the two checks
        // together show exactly one box.
        EXPECT_EQ(RunCheck(checker, Mode::AtStartUp), Result::NoOffer);
        EXPECT_EQ(RunCheck(checker, Mode::OnRequest), Result::NoOffer);
        EXPECT_EQ(net.requests, 0) << base;
        EXPECT_EQ(boxes, QStringList{QLatin1String(key)}) << base;
    }
}

// Help > Check for Updates, by its keys, with no update site in the settings.
TEST_F(UpdateCheckTest, WithoutAnUpdateSiteTheMenuSaysSo) {
    Main().show();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    // Alt+H opens the Help menu, and U picks its update item from the popup.
    QTest::keyClick(&Main(), Qt::Key_H, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_U);
    EXPECT_EQ(boxes, QStringList{"NO_UPDATE_SITE"});
    EXPECT_EQ(styles, QList<Style>{Style::Information});
}

TEST_F(UpdateCheckTest, TheOfferShowsMarkupAsText) {
    // With the recording handler removed, a real QMessageBox comes up. It is found by polling from
    // the event loop that RunCheck keeps running, and it is answered with Cancel.
    Platform::MessageBoxSeam::SetHandler({});
    Site("6.0", "<h1>Big</h1>");
    Qt::TextFormat format = Qt::RichText;
    QString text;
    // Look until the box is up.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            look.stop();
            format = box->textFormat();
            text = box->text();
            box->button(QMessageBox::Cancel)->click();
        }
    });
    look.start(20);
    EXPECT_EQ(Check(Mode::AtStartUp), Result::Declined);
    // The box's text format must be plain, so the "<h1>" tags in the notes show as characters and
    // not as a heading.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(text.endsWith(QStringLiteral("<h1>Big</h1>")));
}

TEST_F(UpdateCheckTest, TakingTheOfferAtLoadEndsTheStartBeforeTheWindowShows) {
    Site("6.0", "Notes");
    WriteSetting(QStringLiteral("UpdateBase"), web.baseUrl());
    answer = Answer::Ok;
    Platform::InstanceLock instance(folder.filePath(QStringLiteral("lock")));
    Tavrel::StartUp startUp({}, folder.filePath(QStringLiteral("bin")), instance, &tray,
                            FakeEditors());
    // The opener only records its target in opened, so nothing outside the test is launched.
    startUp.SetOpener([this](const QString& target) { opened << target; });
    ASSERT_EQ(startUp.Form_Initialize(), Tavrel::StartUp::Result::Run);
    QSignalSpy finished(&startUp, &Tavrel::StartUp::Finished);
    QSignalSpy ended(&startUp, &Tavrel::StartUp::Ended);
    // Taking the offer during the load emits Ended and never Finished. The window never shows, the
    // progress window is gone, and the default DownloadPage is what gets opened.
    startUp.tim_Timer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, Deadline));
    EXPECT_TRUE(startUp.Main()->Ended());
    EXPECT_FALSE(startUp.Main()->isVisible());
    EXPECT_EQ(startUp.Progress(), nullptr);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(opened, QStringList{Mailcore::UserSettings::Default(QStringLiteral("DownloadPage"))});
    // Nothing of the load after the check ran: no account question.
    EXPECT_EQ(boxes, QStringList{"UPGRADE\n\nNotes"});
}

TEST_F(UpdateCheckTest, TakingTheOfferOnRequestOpensTheDownloadPageAndExits) {
    Site("6.0", "Notes");
    WriteSetting(QStringLiteral("UpdateBase"), web.baseUrl());
    WriteSetting(QStringLiteral("DownloadPage"), QStringLiteral("https://dl.example/get"));
    QSignalSpy unloaded(&Main(), &Tavrel::frmPubMain::Unloaded);
    answer = Answer::Cancel;
    // The first request is declined: a box, but nothing opened and no unload. The second, with Ok,
    // unloads the window and opens the DownloadPage set here, while Ended stays false.
    Item("menhl")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 1; }, Deadline));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(unloaded.count(), 0);

    answer = Answer::Ok;
    Item("menhl")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return unloaded.count() == 1; }, Deadline));
    EXPECT_EQ(boxes, (QStringList{"UPGRADE\n\nNotes", "UPGRADE\n\nNotes"}));
    EXPECT_EQ(opened, QStringList{"https://dl.example/get"});
    EXPECT_FALSE(Main().Ended());
}

// The site holds its reply: the window goes on taking keys, and the offer shows once the reply
// comes.
TEST_F(UpdateCheckTest, TheWindowAnswersKeysWhileTheSiteHoldsItsReply) {
    Site("6.0", "Notes");
    // The server holds latestver.txt until release(), so the check stays pending during the key
    // presses.
    Peers::WebServer slow(site.path(), {}, {QStringLiteral("latestver.txt")});
    ASSERT_NE(slow.port(), 0);
    WriteSetting(QStringLiteral("UpdateBase"), slow.baseUrl());
    answer = Answer::Cancel;
    Main().show();
    Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    QTest::keyClick(&Main(), Qt::Key_H, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_U);

    // Typed text reaching recipient 0 shows that the event loop went on while the request waited.
    Main().Form_Activate();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ann@x"));
    EXPECT_EQ(Main().RecipientText(0), QStringLiteral("ann@x"));
    // A second request while the first waits is let go: one answer, one box.
    Item("menhl")->trigger();
    // The second trigger adds no box, and after the release exactly one offer box appears.
    EXPECT_TRUE(boxes.isEmpty());

    slow.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, Deadline));
    EXPECT_EQ(boxes, QStringList{"UPGRADE\n\nNotes"});
    EXPECT_EQ(styles, QList<Style>{Style::QuestionOkCancel});
}

// At start-up the load waits for the check without holding the event loop: the window shows
// once the site has answered.
TEST_F(UpdateCheckTest, TheStartGoesOnWhenTheSiteAnswers) {
    Site("6.0", "Notes");
    Peers::WebServer slow(site.path(), {}, {QStringLiteral("latestver.txt")});
    ASSERT_NE(slow.port(), 0);
    WriteSetting(QStringLiteral("UpdateBase"), slow.baseUrl());
    answer = Answer::Cancel;
    Platform::InstanceLock instance(folder.filePath(QStringLiteral("lock")));
    Tavrel::StartUp startUp({}, folder.filePath(QStringLiteral("bin")), instance, &tray,
                            FakeEditors());
    startUp.SetOpener([this](const QString& target) { opened << target; });
    ASSERT_EQ(startUp.Form_Initialize(), Tavrel::StartUp::Result::Run);
    QSignalSpy finished(&startUp, &Tavrel::StartUp::Finished);
    // tim_Timer returns with the check still pending: Finished has not been emitted, the window is
    // hidden and no box is up. All three change only after release().
    startUp.tim_Timer();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(startUp.Main()->isVisible());
    EXPECT_TRUE(boxes.isEmpty());

    slow.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, Deadline));
    EXPECT_TRUE(startUp.Main()->isVisible());
    EXPECT_FALSE(startUp.Main()->Ended());
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), QStringLiteral("UPGRADE\n\nNotes"));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace Testing
