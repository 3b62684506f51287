#pragma once

#include "app/editor/PreviewWriter.h"
#include "app/editor/SourceFill.h"
#include "app/editor/SourceRead.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace Lumitext {
class UniText;
}

namespace Tavrel {

class HtmlEditor;

// The three views of a rich body: Design (the editor), Source (the HTML as text) and Preview
// (a page shown from a file). The document is held twice, in the editor and as the source
// text; a switch copies it from the view that was shown before, when the user changed it
// there. The source box takes the source text only while Source shows, made into its document
// on another thread, and the preview file is written on another: megabytes of text handled on
// the window's thread stop it; edits made in Source are read on another thread too. A copy
// from or into the editor waits for the editor's answer without blocking: meanwhile the views take
// no input and a further switch waits its turn; a copy that fails or times out takes nothing, the
// view shown before comes back and the user is told. Whatever reads or replaces the document goes
// through here, so it always meets the copy the user sees. The body as last read is kept, read
// again shortly after each change, for the questions that cannot wait for the editor.
class RichBodyViews {
public:
    enum Tab { Design = 0, Source = 1, Preview = 2 };

    struct Window {
        HtmlEditor& Editor;
        Lumitext::UniText& SourceBox;
        // Shows the preview file in the preview view.
        std::function<void(const QString& file)> ShowPreview;
        // The formatting bar shows only in Design, and so do the HTML-only menu commands.
        std::function<void(bool designShown)> DesignShown;
        // Hides the colour palette and the address suggestions.
        std::function<void()> HidePopups;
        // temp.htm in the data folder's data folder
        std::function<QString()> PreviewFile;
        // The views take no input while a switch waits for the editor.
        std::function<void(bool waiting)> Waiting;
        // Shows a view's tab again after a switch to another failed.
        std::function<void(int tab)> ShowTab;
        // Tells the user that a switch failed and the document stayed as it was.
        std::function<void()> SwitchFailed;
    };

    explicit RichBodyViews(Window window);

    // The tab control's switch from previousTab to tab; it completes when the editor answers.
    void Switch(int tab, int previousTab);
    // Whether a switch waits for the editor or for the source box to take the text.
    bool Switching() const { return m_Target.has_value() || m_Fill.Filling(); }

    // The document as the user sees it (the source text while Source was the view shown last
    // of the two that edit, else the editor's document) and the text a reader sees of it.
    struct Body {
        QString Html;
        // Nothing while the text is not known.
        std::optional<QString> Text;
    };
    using BodyRead = std::function<void(const std::optional<Body>& body)>;
    // The body now; nothing when the editor did not answer. given: for a command, whose body
    // the input given after it does not reach.
    void Read(BodyRead done, bool given = false);
    // Its HTML alone.
    void ReadHtml(std::function<void(const std::optional<QString>& html)> done);
    // The body as last read, while nothing has changed it since; else nothing. While the source
    // text is the copy being edited, that text, with its reader's text once read.
    std::optional<Body> Last() const;
    // The body as an editor that answers at once gives it, else as last read; either way a
    // new read starts, so the next look finds it fresh.
    std::optional<Body> Now();
    // Puts a document into the editor and the source box alike; a shown preview shows it.
    void Load(const QString& html);
    // The HTML source text; while Source shows, as the user edits it in the box.
    QString SourceText() const;
    // Gives the editor the source text while that is the copy being edited, for the editor's
    // own commands such as printing.
    void EditorUpToDate();
    // The editor's document was changed by a command while Preview shows (a macro): the source
    // text and the page follow it.
    void EditorEdited();

private:
    using Step = std::function<void(bool done)>;

    void EditorFromSource();
    void SourceFromEditor();
    void ShowPreview();
    void ShowPreview(const QString& html);
    // readAt: the count of the editor's changes when html was read from it; nothing for html
    // that was not.
    void SetSource(const QString& html, std::optional<quint64> readAt = std::nullopt);
    void FillBox();
    // Whether the source box holds edits of the user's not copied yet.
    bool SourceEdited() const;
    // Copies them into the source text; the editor is behind it then.
    void TakeSourceEdits();
    void TakeSource(const QString& text);
    // The same, the box read on another thread; then next, unless a load came first.
    void ReadSourceEdits(std::function<void()> next);
    // The copy of a switch under way, once the source box's edits are in the source text.
    void Copy(int tab, int previousTab);
    // Whether the source text is the editor's document as read back, unchanged since.
    bool SourceCurrent() const;
    // The views take no input while a switch or a fill waits.
    void Hold();
    void Changed();
    void Refresh();
    // The asynchronous copies; each calls next with whether it copied.
    void LoadEditor(const Step& next);
    void ReadEditor(const std::function<void(const QString& html, quint64 readAt)>& use,
                    const Step& next);
    void Begin(int tab);
    void Finish(int tab, int from, bool done);
    // The view in force from here on; copies nothing.
    void Settle(int tab);

    Window m_Window;
    int m_Shown = Design;
    bool m_SourceLast = false;
    QString m_Source;
    std::optional<quint64> m_SourceReadAt;
    // Whether the source text holds edits the editor has not taken yet.
    bool m_EditorBehind = false;
    // Whether the source box holds the source text (or the user's edits of it).
    bool m_BoxHolds = false;
    std::optional<int> m_Target;
    // A switch asked for while another waited: the latest one.
    std::optional<int> m_Queued;
    // The switch under way; a load counts it up, and an answer for an older one is dropped.
    // Gone with this object, so a late answer reaches no one.
    std::shared_ptr<int> m_Generation = std::make_shared<int>(0);
    // Changes of the editor's document counted, and the body read when the count was m_LastAt.
    std::shared_ptr<quint64> m_Changes = std::make_shared<quint64>(0);
    std::optional<Body> m_Last;
    // Nothing for a body read from the source text.
    std::optional<quint64> m_LastAt;
    QTimer m_Refresh;
    bool m_Refreshing = false;
    SourceFill m_Fill;
    SourceRead m_Read;
    bool m_Held = false;
    PreviewWriter m_PreviewWriter;
};

} // namespace Tavrel
