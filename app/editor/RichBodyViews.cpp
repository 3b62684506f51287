#include "app/editor/RichBodyViews.h"

#include "app/editor/HtmlEditor.h"

#include "foundation/TxtFile.h"
#include "unitext/UniText.h"

#include <QCoreApplication>

namespace Tavrel {

void RichBodyViews::EditorFromSource() {
    m_Window.Editor.SetDocumentHtml(m_Window.SourceBox.Text());
}

void RichBodyViews::SourceFromEditor() {
    m_Window.SourceBox.Text(m_Window.Editor.DocumentHtml());
}

void RichBodyViews::Switch(int tab, int previousTab) {
    switch (tab) {
    case Design:
        if (previousTab == Source)
            EditorFromSource();
        QCoreApplication::processEvents();
        m_Window.DesignShown(true);
        break;
    case Source:
        if (previousTab == Design)
            SourceFromEditor();
        QCoreApplication::processEvents();
        m_Window.DesignShown(false);
        break;
    case Preview:
        // Leaving Preview copies nothing later, as both copies are equal from here on.
        if (previousTab != Design)
            EditorFromSource();
        else
            SourceFromEditor();
        QCoreApplication::processEvents();
        // The preview shows the editor's document read back, not the raw source text.
        Fundal::TxtFile().WriteByCharset(m_Window.PreviewFile, m_Window.Editor.DocumentHtml(),
                                         QStringLiteral("utf-8"));
        m_Window.ShowPreview(m_Window.PreviewFile);
        m_Window.DesignShown(false);
        break;
    default:
        break;
    }
    m_Window.HidePopups();
}

} // namespace Tavrel
