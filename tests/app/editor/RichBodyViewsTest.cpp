// The switch between the Design, Source and Preview views of a rich body and what it copies.
#include "app/editor/RichBodyViews.h"

#include "../support/FakeHtmlEditor.h"

#include "unitext/UniText.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <utility>

using Tavrel::RichBodyViews;

namespace {

struct ViewsForm {
    ViewsForm() : views(Window()) {
        source.ReadProperties(Lumitext::UniText::StoredSet("utbSource"));
        // The editor writes tags in lower case: what it reads back differs from the source.
        editor.reparse = [](const QString& html) {
            return html.toLower();
        };
    }

    RichBodyViews::Window Window() {
        return {editor, source, [this](const QString& file) { previews << file; },
                [this](bool design) { designShown << design; }, [this] { ++popupsHidden; },
                [this] { return dir.filePath("temp.htm"); }, [this](bool on) { waiting << on; },
                // As the tab control: showing a tab switches to it.
                [this](int tab) { Show(tab); },
                [this] {
                    ++failures;
                }};
    }

    // The source box and the preview file are filled on other threads: until they are, with
    // the window's loop running.
    void Settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return !views.Switching() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        QCoreApplication::processEvents();
    }

    // The user's edit of the source box.
    void EditSource(const QString& text) {
        source.SetSel(0, source.Length());
        source.SelText(text);
    }

    // The user's click on a tab.
    void Show(int tab) {
        const int previous = std::exchange(shownTab, tab);
        views.Switch(tab, previous);
    }

    // The body as the window reads it, the editor answering at once.
    std::optional<RichBodyViews::Body> Read() {
        const bool deferred = std::exchange(editor.deferAnswers, false);
        std::optional<RichBodyViews::Body> read;
        views.Read([&read](const std::optional<RichBodyViews::Body>& body) { read = body; });
        editor.deferAnswers = deferred;
        return read;
    }
    std::optional<QString> Document() {
        const auto body = Read();
        return body ? std::optional<QString>(body->Html) : std::nullopt;
    }
    std::optional<QString> Text() {
        const auto body = Read();
        return body ? body->Text : std::nullopt;
    }

    QString PreviewText() const {
        QFile file(dir.filePath("temp.htm"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    Testing::FakeHtmlEditor editor;
    Lumitext::UniText source;
    QStringList previews;
    QList<bool> designShown;
    int popupsHidden = 0;
    QList<bool> waiting;
    int shownTab = RichBodyViews::Design;
    int failures = 0;
    RichBodyViews views;
};

} // namespace

TEST(RichBodyViews, EachSwitchCopiesFromTheViewShownBefore) {
    ViewsForm form;
    form.editor.document = "<p>design</p>";
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    form.Settle();
    EXPECT_EQ(form.source.Text(), "<p>design</p>");
    form.EditSource("<P>Edited</P>");
    form.views.Switch(RichBodyViews::Design, RichBodyViews::Source);
    form.Settle();
    EXPECT_EQ(form.editor.document, "<p>edited</p>");
    EXPECT_EQ(form.designShown, QList<bool>({false, true}));
    EXPECT_EQ(form.popupsHidden, 2);
}

TEST(RichBodyViews, PreviewShowsTheEditorsDocumentAndLeavingItCopiesNothing) {
    ViewsForm form;
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    form.Settle();
    form.EditSource("<P>From Source</P>");
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Source);
    form.Settle();
    EXPECT_EQ(form.PreviewText(), "<p>from source</p>") << "the editor's re-read document";
    EXPECT_EQ(form.previews, QStringList({form.dir.filePath("temp.htm")}));
    const int loads = form.editor.loads;
    form.EditSource("<p>not copied</p>");
    form.views.Switch(RichBodyViews::Design, RichBodyViews::Preview);
    form.Settle();
    EXPECT_EQ(form.editor.loads, loads);
    EXPECT_EQ(form.editor.document, "<p>from source</p>");
    form.editor.document = "<p>typed in design</p>";
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Design);
    form.Settle();
    EXPECT_EQ(form.views.SourceText(), "<p>typed in design</p>");
    EXPECT_EQ(form.PreviewText(), "<p>typed in design</p>") << "every switch rewrites the file";
    EXPECT_EQ(form.previews.size(), 2);
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Preview);
    form.Settle();
    EXPECT_EQ(form.source.Text(), "<p>typed in design</p>");
    EXPECT_EQ(form.designShown, QList<bool>({false, false, true, false, false}));
}

TEST(RichBodyViews, FillingTheSourceBoxIsNoEdit) {
    ViewsForm form;
    QSignalSpy changed(&form.source, &Lumitext::UniText::Change);
    form.editor.document = "<p>x</p>";
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    form.Settle();
    EXPECT_EQ(changed.count(), 0);
}

TEST(RichBodyViews, TheDocumentIsTheCopyOfTheViewEditedLast) {
    ViewsForm form;
    form.editor.document = "<p>design</p>";
    EXPECT_EQ(form.Document(), "<p>design</p>");
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    form.Settle();
    form.EditSource("<P>Source</P>");
    EXPECT_EQ(form.Document(), "<P>Source</P>") << "the source text, not the editor's";
    EXPECT_EQ(form.Text(), "Source");
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Source);
    // The box is read on another thread; a question meanwhile still gets the edits.
    EXPECT_EQ(form.views.SourceText(), "<P>Source</P>");
    EXPECT_EQ(form.Document(), "<P>Source</P>");
    form.Settle();
    EXPECT_EQ(form.Document(), "<P>Source</P>") << "Preview shows what Source holds";
    form.views.Switch(RichBodyViews::Design, RichBodyViews::Preview);
    form.Settle();
    EXPECT_EQ(form.Document(), "<p>source</p>") << "Design edits the editor's copy";

    // A load fills both copies, whichever view shows; a shown preview shows it too.
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    form.Settle();
    form.views.Load("<P>Loaded</P>");
    form.Settle();
    EXPECT_EQ(form.source.Text(), "<P>Loaded</P>");
    EXPECT_EQ(form.editor.document, "<p>loaded</p>");
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Source);
    form.Settle();
    form.views.Load("<p>next</p>");
    form.Settle();
    EXPECT_EQ(form.PreviewText(), "<p>next</p>");

    // An editor command while Preview shows carries over to the source and the page.
    form.editor.document = "<p>next {Name}</p>";
    form.views.EditorEdited();
    form.Settle();
    EXPECT_EQ(form.Document(), "<p>next {Name}</p>");
    EXPECT_EQ(form.views.SourceText(), "<p>next {Name}</p>");
    EXPECT_EQ(form.PreviewText(), "<p>next {Name}</p>");
}

// Laying out megabytes of text stops the window, so only a shown Source view holds it.
TEST(RichBodyViews, TheSourceBoxHoldsTheTextOnlyWhileSourceShows) {
    ViewsForm form;
    form.views.Load("<P>Loaded</P>");
    form.Settle();
    EXPECT_EQ(form.source.Text(), "");
    EXPECT_EQ(form.views.SourceText(), "<P>Loaded</P>");
    form.Show(RichBodyViews::Source);
    form.Settle();
    EXPECT_EQ(form.source.Text(), "<p>loaded</p>");
    form.EditSource("<p>edited</p>");
    EXPECT_EQ(form.views.SourceText(), "<p>edited</p>");
    form.Show(RichBodyViews::Preview);
    form.Settle();
    EXPECT_EQ(form.views.SourceText(), "<p>edited</p>") << "the edit outlives the box";
    EXPECT_EQ(form.Document(), "<p>edited</p>");
    form.views.Load("<p>other</p>");
    form.Settle();
    EXPECT_EQ(form.source.Text(), "") << "no stale text left behind";
    form.Show(RichBodyViews::Source);
    form.Settle();
    EXPECT_EQ(form.source.Text(), "<p>other</p>");
}

TEST(RichBodyViews, ASwitchCompletesWhenTheEditorAnswersAndTheLatestRequestFollows) {
    ViewsForm form;
    form.editor.deferAnswers = true;
    form.editor.document = "<p>design</p>";
    form.Show(RichBodyViews::Source);
    EXPECT_TRUE(form.views.Switching());
    EXPECT_EQ(form.waiting, QList<bool>{true});
    EXPECT_EQ(form.source.Text(), "") << "nothing shown before the answer";
    form.Show(RichBodyViews::Preview);
    form.Show(RichBodyViews::Design);
    EXPECT_EQ(form.editor.pendingAnswers.size(), 1) << "no second read while one waits";
    form.editor.Answer(true);
    // Back to Design, the latest request: nothing was edited in Source, so nothing is copied.
    EXPECT_TRUE(form.editor.pendingAnswers.empty());
    form.Settle();
    EXPECT_EQ(form.Document(), "<p>design</p>");
    EXPECT_EQ(form.source.Text(), "");
    EXPECT_FALSE(form.views.Switching());
    // Held from the first switch until the one that followed it is done: never let go between.
    EXPECT_EQ(form.waiting, QList<bool>({true, false}));
    EXPECT_EQ(form.designShown, QList<bool>({false, true}));
    EXPECT_EQ(form.failures, 0);
}

TEST(RichBodyViews, NoAnswerCopiesNothingAndTheViewShownBeforeComesBack) {
    struct Case {
        int from;
        int to;
    };
    for (const Case& c : {Case{RichBodyViews::Design, RichBodyViews::Source},
                          Case{RichBodyViews::Source, RichBodyViews::Design},
                          Case{RichBodyViews::Design, RichBodyViews::Preview},
                          Case{RichBodyViews::Source, RichBodyViews::Preview}}) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        ViewsForm form;
        form.editor.document = "<p>in the editor</p>";
        if (c.from == RichBodyViews::Source) {
            form.Show(RichBodyViews::Source);
            form.Settle();
            form.EditSource("<p>edited in source</p>");
        }
        const QString document = form.Document().value();
        form.editor.deferAnswers = true;
        form.Show(c.to);
        // Edits made in Source are read on another thread before the editor is asked.
        ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.editor.pendingAnswers.isEmpty(); }));
        form.editor.Answer(false);
        form.Settle();
        EXPECT_FALSE(form.views.Switching());
        EXPECT_EQ(form.failures, 1);
        EXPECT_EQ(form.shownTab, c.from);
        EXPECT_EQ(form.Document(), document);
        EXPECT_EQ(form.editor.document, "<p>in the editor</p>");
        EXPECT_TRUE(form.previews.isEmpty());
        // The view works again: the next switch copies as usual.
        form.editor.deferAnswers = false;
        form.Show(c.to);
        form.Settle();
        EXPECT_EQ(form.shownTab, c.to);
        EXPECT_EQ(form.failures, 1);
    }
}

TEST(RichBodyViews, ALoadOvertakesASwitchThatWaits) {
    ViewsForm form;
    form.editor.deferAnswers = true;
    form.editor.document = "<p>old</p>";
    form.Show(RichBodyViews::Source);
    form.views.Load("<p>opened</p>");
    form.Settle();
    EXPECT_FALSE(form.views.Switching());
    form.editor.Answer(true); // the late answer of the old document
    form.Settle();
    EXPECT_EQ(form.source.Text(), "<p>opened</p>");
    EXPECT_EQ(form.Document(), "<p>opened</p>");
}
