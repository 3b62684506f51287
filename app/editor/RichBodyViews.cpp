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

// The preview shows the editor's document read back, not the raw source text.
void RichBodyViews::ShowPreview() {
    const QString file = m_Window.PreviewFile();
    Fundal::TxtFile().WriteByCharset(file, m_Window.Editor.DocumentHtml(), QStringLiteral("utf-8"));
    m_Window.ShowPreview(file);
}

void RichBodyViews::Switch(int tab, int previousTab) {
    m_Shown = tab;
    switch (tab) {
    case Design:
        m_SourceLast = false;
        if (previousTab == Source)
            EditorFromSource();
        QCoreApplication::processEvents();
        m_Window.DesignShown(true);
        break;
    case Source:
        m_SourceLast = true;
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
        ShowPreview();
        m_Window.DesignShown(false);
        break;
    default:
        break;
    }
    m_Window.HidePopups();
}

QString RichBodyViews::Document() const {
    return m_SourceLast ? m_Window.SourceBox.Text() : m_Window.Editor.DocumentHtml();
}

QString RichBodyViews::Text() const {
    return m_SourceLast ? m_Window.Editor.RenderedText(m_Window.SourceBox.Text())
                        : m_Window.Editor.RenderedText();
}

void RichBodyViews::Load(const QString& html) {
    m_Window.Editor.SetDocumentHtml(html);
    m_Window.SourceBox.Text(html);
    if (m_Shown == Preview)
        ShowPreview();
}

void RichBodyViews::EditorUpToDate() {
    if (m_Shown == Source)
        EditorFromSource();
}

void RichBodyViews::EditorEdited() {
    if (m_Shown != Preview)
        return;
    m_SourceLast = false;
    SourceFromEditor();
    ShowPreview();
}

} // namespace Tavrel
