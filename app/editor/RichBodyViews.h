#pragma once

#include <QString>

#include <functional>

namespace Lumitext {
class UniText;
}

namespace Tavrel {

class HtmlEditor;

// The three views of a rich body: Design (the editor), Source (the HTML as text) and Preview
// (a page shown from a file). The document is held twice, in the editor and in the source
// box; a switch copies it from the view that was shown before the new view shows. Whatever
// reads or replaces the document goes through here, so it always meets the copy the user sees.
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
    };

    explicit RichBodyViews(Window window) : m_Window(std::move(window)) {}

    // The tab control's switch from previousTab to tab.
    void Switch(int tab, int previousTab);

    // The document as the user sees it: the source text while Source was the view shown last
    // of the two that edit (it shows, or Preview shows after it), else the editor's document.
    QString Document() const;
    // The text a reader sees of that document.
    QString Text() const;
    // Puts a document into the editor and the source box alike; a shown preview shows it.
    void Load(const QString& html);
    // Gives the editor the source text while that is the copy being edited, for the editor's
    // own commands such as printing.
    void EditorUpToDate();
    // The editor's document was changed by a command while Preview shows (a macro): the source
    // text and the page follow it.
    void EditorEdited();

private:
    void EditorFromSource();
    void SourceFromEditor();
    void ShowPreview();

    Window m_Window;
    int m_Shown = Design;
    bool m_SourceLast = false;
};

} // namespace Tavrel
