// The window's commands in every order: thousands of random sequences of keys typed into the
// rich body, saves, new messages, inserts, switches between rich and plain and between the views,
// against a scripted page that answers late, in bursts, or not at all when its process ends. After
// each sequence every command has ended, and each save wrote the body as it stood after exactly the
// input given before it, or said it could not. The seed is printed; CORVIMO_SIMULATION_SEED and
// CORVIMO_SIMULATION_RUNS replay or widen a run.
#include "app/editor/HtmlEditor.h"
#include "app/shell/MainControls.h"
#include "app/shell/frmPubMain.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/ui/InputBoxSeam.h"
#include "platform/ui/MessageBoxSeam.h"
#include "tips/KeyTipsFile.h"
#include "unitext/UniText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <iostream>
#include <optional>
#include <random>

using Platform::MessageBoxSeam;
using Tavrel::frmPubMain;

namespace {

// The rich body's page as a script: the document the page shows, and the work given to it in
// the order given, input and calls alike, as the editor promises. The page works through it a
// step at a time when the simulation says so; a page that ends answers every read waiting with
// nothing, and keeps the document, as a renewed page takes the copy.
class ScriptedPage : public Tavrel::HtmlEditor {
public:
    using HtmlEditor::HtmlEditor;

    // The document after all the work given so far.
    QString given;

    // The user types into the body.
    void Type(const QString& text) {
        Change([text](QString& document) { document += text; });
        Q_EMIT KeyPressed();
        Q_EMIT DocumentChanged();
    }
    bool Waiting() const { return !m_Work.empty(); }
    // The page does the next piece of its work.
    void Step() {
        if (m_Work.empty())
            return;
        auto work = std::move(m_Work.front());
        m_Work.pop_front();
        work(true);
    }
    // The render process ends: the reads waiting get nothing, the changes are kept.
    void End() {
        auto work = std::exchange(m_Work, {});
        for (auto& piece : work)
            piece(false);
    }

    bool ExecCommand(int, int, const QVariant&) override { return true; }
    void ReadDocument(DocumentRead done) override {
        m_Work.push_back([this, done](bool answered) {
            done(answered ? std::optional<QString>(m_Page) : std::nullopt);
        });
    }
    void LoadDocument(const QString& html, DocumentLoad done) override {
        Change([html](QString& document) { document = html; });
        m_Work.push_back([done](bool answered) { done(answered); });
    }
    void ReadText(const QString& html, TextRead done) override {
        m_Work.push_back([html, done](bool answered) {
            done(answered ? std::optional<QString>(TextOf(html)) : std::nullopt);
        });
    }
    void ReadDocumentText(DocumentTextRead done) override {
        m_Work.push_back([this, done](bool answered) {
            if (!answered)
                return done(std::nullopt);
            done(DocumentText{m_Page, TextOf(m_Page)});
        });
    }
    void SetBodyAttribute(const QString&, const QString&) override {}
    void RemoveBodyAttribute(const QString&) override {}
    void SetBodyStyle(const QString&, const QString&) override {}
    void InsertText(const QString& text) override { InsertHtml(text.toHtmlEscaped()); }
    void InsertHtml(const QString& html) override {
        Change([html](QString& document) { document += html; });
    }
    void TryInsertHtml(const QString& html, Inserted done) override {
        InsertHtml(html);
        m_Work.push_back([done](bool answered) { done(answered); });
    }
    void KeepSelection() override {}
    void RestoreSelection() override {}
    void CaretToStart() override {}
    void Print(std::shared_ptr<QPrinter>, Printed done) override { done(false); }
    void Focus() override {}

private:
    static QString TextOf(const QString& html) {
        QString text = html;
        return text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    }
    void Change(const std::function<void(QString&)>& change) {
        change(given);
        m_Work.push_back([this, change](bool) { change(m_Page); });
    }

    QString m_Page;
    std::deque<std::function<void(bool answered)>> m_Work;
};

enum class Act {
    Type,
    Save,
    New,
    ToPlain,
    ToRich,
    TypePlain,
    Source,
    Design,
    Preview,
    Line,
    PageSteps,
    PageEnds,
    Events,
};

struct Save {
    QString name;
    // The body at the moment of the command; nothing when it cannot be known here.
    QString body;
};

class CommandOrderSimulation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Mailcore::DataFolders::ResolvePaths());
        QDir(Mailcore::DataFolders::Paths().DataFolder).removeRecursively();
        ASSERT_TRUE(Mailcore::DataFolders::InitDataFolders());
        Mailcore::Options::Shared().LoadAtStartup();
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(tips.path()));
        MessageBoxSeam::SetHandler(
            [this](MessageBoxSeam::Style, const QString&, const QString& text) {
                boxes << text;
                // A save that wrote nothing says so, in its turn.
                if ((text.contains(u"did not answer") && text.contains(u"not saved")) ||
                    text == u"NEED_INFO")
                    told << Next();
                return text == QStringLiteral("RICH_TO_PLAIN") || text.endsWith(u"TEMP_EXISTS")
                           ? MessageBoxSeam::Answer::Yes
                           : MessageBoxSeam::Answer::No;
            });
        Platform::InputBoxSeam::SetHandler(
            [this](const QString&, const QString&, const QString&) { return Next(); });
        main = std::make_unique<frmPubMain>(nullptr, [this](QWidget* host) {
            page = new ScriptedPage(host);
            return page;
        });
        main->Form_Load();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override {
        main.reset();
        MessageBoxSeam::SetHandler({});
        Platform::InputBoxSeam::SetHandler({});
    }

    Tavrel::MainControls& C() { return main->Controls(); }
    // The name of the next save to ask for one, saves going in the order given.
    QString Next() { return names.empty() ? QStringLiteral("Unasked") : names.takeFirst(); }
    bool Rich() { return C().opt[8]->isChecked(); }
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(main.get(), key, modifiers);
    }
    void Events() { QCoreApplication::processEvents(); }

    // The body a command given now takes: the rich body's document after the input given so
    // far, or the plain box; nothing while the body cannot be told here (a switch or a view's
    // fill under way, edits in Source).
    std::optional<QString> BodyNow() {
        // A switch to plain waits for the text the plain box is to get.
        if (!Rich())
            return main->ReadingBody() ? std::nullopt
                                       : std::optional<QString>(C().utbContent->Text());
        if (!page || main->ViewSwitching() || C().sst->currentIndex() != 0)
            return std::nullopt;
        return page->given;
    }

    void Do(Act act, std::mt19937& random, int& saves) {
        switch (act) {
        case Act::Type:
            if (page && Rich() && C().sst->currentIndex() == 0 && !main->ViewSwitching())
                page->Type(QStringLiteral("k%1").arg(random() % 100) +
                           QString::fromUtf8("\xF0\x9F\x98\x80"));
            break;
        case Act::TypePlain:
            if (!Rich())
                C().utbContent->SelText(QStringLiteral("p%1").arg(random() % 100));
            break;
        case Act::Save: {
            const QString name = QStringLiteral("S%1").arg(++saves);
            names << name;
            // Also while other commands wait: a save given behind them takes the body now.
            const std::optional<QString> body = BodyNow();
            Keys(Qt::Key_S, Qt::ControlModifier);
            if (body)
                expected.push_back({name, *body});
            break;
        }
        case Act::New:
            Keys(Qt::Key_N, Qt::ControlModifier);
            if (main->Commands().Idle())
                C().utbSubject->Text(QStringLiteral("Sim"));
            break;
        case Act::ToPlain:
            if (Rich())
                QTest::mouseClick(C().opt[9], Qt::LeftButton);
            break;
        case Act::ToRich:
            if (!Rich())
                QTest::mouseClick(C().opt[8], Qt::LeftButton);
            break;
        case Act::Source:
        case Act::Design:
        case Act::Preview:
            if (Rich()) {
                QTabBar* bar = C().sst->tabBar();
                const int tab = act == Act::Source ? 1 : act == Act::Preview ? 2 : 0;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            }
            break;
        case Act::Line:
            // Insert > Horizontal line, in its turn.
            if (QAction* line = main->findChild<QAction*>(QStringLiteral("menil")))
                line->trigger();
            break;
        case Act::PageSteps:
            for (int n = int(random() % 4); page && n >= 0; --n)
                page->Step();
            break;
        case Act::PageEnds:
            if (page)
                page->End();
            break;
        case Act::Events:
            Events();
            break;
        }
    }

    // The page answers everything still asked, the window's loop turns, until nothing waits.
    bool Drain() {
        return QTest::qWaitFor(
            [this] {
                if (page)
                    while (page->Waiting())
                        page->Step();
                return main->Commands().Idle() && !main->ReadingBody() && !main->ViewSwitching() &&
                       (!page || !page->Waiting());
            },
            20000);
    }

    QTemporaryDir tips;
    std::unique_ptr<frmPubMain> main;
    ScriptedPage* page = nullptr;
    QStringList boxes;
    QStringList names;
    QStringList told;
    std::vector<Save> expected;
};

// Every command ends; a save writes the body of its moment, whatever is typed, switched or
// answered after it, or says that it could not; no save writes another message's body.
TEST_F(CommandOrderSimulation, EveryCommandEndsAndTakesTheBodyOfItsMoment) {
    const quint64 seed = qEnvironmentVariableIsSet("CORVIMO_SIMULATION_SEED")
                             ? qEnvironmentVariable("CORVIMO_SIMULATION_SEED").toULongLong()
                             : std::random_device()();
    const int runs = qEnvironmentVariableIsSet("CORVIMO_SIMULATION_RUNS")
                         ? qEnvironmentVariableIntValue("CORVIMO_SIMULATION_RUNS")
                         : 1000;
    std::cout << "Simulation seed " << seed << ", " << runs << " sequences" << std::endl;
    std::mt19937 random{std::uint32_t(seed)};
    // Keys and the page's work come most often, as they do.
    std::discrete_distribution<int> acts({30, 10, 4, 3, 3, 6, 3, 3, 2, 3, 25, 3, 10});
    const Mailcore::TemplateReader reader(Mailcore::DataFolders::Paths().psTemplatesPath);
    int saves = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(QStringLiteral("seed %1, sequence %2").arg(seed).arg(run).toStdString());
        expected.clear();
        C().utbSubject->Text(QStringLiteral("Sim"));
        const int length = 3 + int(random() % 12);
        for (int step = 0; step < length; ++step)
            Do(Act(acts(random)), random, saves);
        ASSERT_TRUE(Drain()) << "a command never ended";
        for (const Save& save : expected) {
            QString unreadable;
            const auto data = reader.Read(save.name, &unreadable);
            // Written, or the window said the editor did not answer.
            if (!data.Exists) {
                EXPECT_TRUE(told.contains(save.name))
                    << save.name.toStdString() << " was neither saved nor told";
                continue;
            }
            EXPECT_EQ(data.Content.toStdString(), save.body.toStdString())
                << save.name.toStdString();
        }
        boxes.clear();
    }
}

} // namespace
