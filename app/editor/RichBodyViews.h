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
// box; a switch copies it from the view that was shown before the new view shows.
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
        QString PreviewFile; // temp.htm in the data folder's data folder
    };

    explicit RichBodyViews(Window window) : m_Window(std::move(window)) {}

    // The tab control's switch from previousTab to tab.
    void Switch(int tab, int previousTab);

private:
    void EditorFromSource();
    void SourceFromEditor();

    Window m_Window;
};

} // namespace Tavrel
