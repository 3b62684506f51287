// The switch between the Design, Source and Preview views of a rich body and what it copies.
#include "app/editor/RichBodyViews.h"

#include "../support/FakeHtmlEditor.h"

#include "unitext/UniText.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        return {editor,
                source,
                [this](const QString& file) { previews << file; },
                [this](bool design) { designShown << design; },
                [this] { ++popupsHidden; },
                [this] {
                    return dir.filePath("temp.htm");
                }};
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
    RichBodyViews views;
};

} // namespace

TEST(RichBodyViews, EachSwitchCopiesFromTheViewShownBefore) {
    ViewsForm form;
    form.editor.document = "<p>design</p>";
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    EXPECT_EQ(form.source.Text(), "<p>design</p>");
    form.source.Text("<P>Edited</P>");
    form.views.Switch(RichBodyViews::Design, RichBodyViews::Source);
    EXPECT_EQ(form.editor.document, "<p>edited</p>");
    EXPECT_EQ(form.designShown, QList<bool>({false, true}));
    EXPECT_EQ(form.popupsHidden, 2);
}

TEST(RichBodyViews, PreviewShowsTheEditorsDocumentAndLeavingItCopiesNothing) {
    ViewsForm form;
    form.source.Text("<P>From Source</P>");
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Source);
    EXPECT_EQ(form.PreviewText(), "<p>from source</p>") << "the editor's re-read document";
    EXPECT_EQ(form.previews, QStringList({form.dir.filePath("temp.htm")}));
    const int loads = form.editor.loads;
    form.source.Text("<p>not copied</p>");
    form.views.Switch(RichBodyViews::Design, RichBodyViews::Preview);
    EXPECT_EQ(form.editor.loads, loads);
    EXPECT_EQ(form.editor.document, "<p>from source</p>");
    form.editor.document = "<p>typed in design</p>";
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Design);
    EXPECT_EQ(form.source.Text(), "<p>typed in design</p>");
    EXPECT_EQ(form.PreviewText(), "<p>typed in design</p>") << "every switch rewrites the file";
    EXPECT_EQ(form.previews.size(), 2);
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Preview);
    EXPECT_EQ(form.source.Text(), "<p>typed in design</p>");
    EXPECT_EQ(form.designShown, QList<bool>({false, true, false, false}));
}

TEST(RichBodyViews, FillingTheSourceBoxIsNoEdit) {
    ViewsForm form;
    QSignalSpy changed(&form.source, &Lumitext::UniText::Change);
    form.editor.document = "<p>x</p>";
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    EXPECT_EQ(changed.count(), 0);
}

TEST(RichBodyViews, TheDocumentIsTheCopyOfTheViewEditedLast) {
    ViewsForm form;
    form.editor.document = "<p>design</p>";
    EXPECT_EQ(form.views.Document(), "<p>design</p>");
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    form.source.Text("<P>Source</P>");
    EXPECT_EQ(form.views.Document(), "<P>Source</P>") << "the source text, not the editor's";
    EXPECT_EQ(form.views.Text(), "Source");
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Source);
    EXPECT_EQ(form.views.Document(), "<P>Source</P>") << "Preview shows what Source holds";
    form.views.Switch(RichBodyViews::Design, RichBodyViews::Preview);
    EXPECT_EQ(form.views.Document(), "<p>source</p>") << "Design edits the editor's copy";

    // A load fills both copies, whichever view shows; a shown preview shows it too.
    form.views.Switch(RichBodyViews::Source, RichBodyViews::Design);
    form.views.Load("<P>Loaded</P>");
    EXPECT_EQ(form.source.Text(), "<P>Loaded</P>");
    EXPECT_EQ(form.editor.document, "<p>loaded</p>");
    form.views.Switch(RichBodyViews::Preview, RichBodyViews::Source);
    form.views.Load("<p>next</p>");
    EXPECT_EQ(form.PreviewText(), "<p>next</p>");

    // An editor command while Preview shows carries over to the source and the page.
    form.editor.document = "<p>next {Name}</p>";
    form.views.EditorEdited();
    EXPECT_EQ(form.views.Document(), "<p>next {Name}</p>");
    EXPECT_EQ(form.source.Text(), "<p>next {Name}</p>");
    EXPECT_EQ(form.PreviewText(), "<p>next {Name}</p>");
}
