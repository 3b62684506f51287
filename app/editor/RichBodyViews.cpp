#include "app/editor/RichBodyViews.h"

#include "app/editor/HtmlEditor.h"

#include "foundation/TxtFile.h"
#include "unitext/UniText.h"

#include <utility>

namespace Tavrel {

namespace {

// f, run only while the switch it belongs to is still the one under way.
template <typename F> auto Guarded(const std::shared_ptr<int>& generation, F f) {
    return [current = std::weak_ptr<int>(generation), expected = *generation,
            f = std::move(f)](auto&&... arguments) {
        const auto live = current.lock();
        if (live && *live == expected)
            f(std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace

void RichBodyViews::EditorFromSource() {
    m_Window.Editor.SetDocumentHtml(m_Window.SourceBox.Text());
}

void RichBodyViews::SourceFromEditor() {
    m_Window.SourceBox.Text(m_Window.Editor.DocumentHtml());
}

// The preview shows the editor's document read back, not the raw source text.
void RichBodyViews::ShowPreview() {
    ShowPreview(m_Window.Editor.DocumentHtml());
}

void RichBodyViews::ShowPreview(const QString& html) {
    const QString file = m_Window.PreviewFile();
    Fundal::TxtFile().WriteByCharset(file, html, QStringLiteral("utf-8"));
    m_Window.ShowPreview(file);
}

void RichBodyViews::LoadEditor(const Step& next) {
    m_Window.Editor.LoadDocument(m_Window.SourceBox.Text(), Guarded(m_Generation, next));
}

void RichBodyViews::ReadEditor(const std::function<void(const QString& html)>& use,
                               const Step& next) {
    m_Window.Editor.ReadDocument(
        Guarded(m_Generation, [use, next](const std::optional<QString>& html) {
            if (html)
                use(*html);
            next(html.has_value());
        }));
}

void RichBodyViews::Switch(int tab, int previousTab) {
    if (m_Target) {
        m_Queued = tab;
        return;
    }
    // The view in force already, as after a failed switch: nothing to copy.
    if (tab == m_Shown) {
        Settle(tab);
        return;
    }
    Begin(tab);
    const Step done = [this, tab, previousTab](bool copied) {
        Finish(tab, previousTab, copied);
    };
    switch (tab) {
    case Design:
        if (previousTab == Source)
            LoadEditor(done);
        else
            done(true);
        break;
    case Source:
        if (previousTab == Design)
            ReadEditor([this](const QString& html) { m_Window.SourceBox.Text(html); }, done);
        else
            done(true);
        break;
    case Preview:
        // Leaving Preview copies nothing later, as both copies are equal from here on.
        if (previousTab != Design) {
            LoadEditor([this, done](bool loaded) {
                if (!loaded)
                    return done(false);
                ReadEditor([this](const QString& html) { ShowPreview(html); }, done);
            });
        } else {
            ReadEditor(
                [this](const QString& html) {
                    m_Window.SourceBox.Text(html);
                    ShowPreview(html);
                },
                done);
        }
        break;
    default:
        done(true);
        break;
    }
}

void RichBodyViews::Begin(int tab) {
    m_Target = tab;
    if (m_Window.Waiting)
        m_Window.Waiting(true);
}

void RichBodyViews::Finish(int tab, int from, bool done) {
    m_Target.reset();
    if (m_Window.Waiting)
        m_Window.Waiting(false);
    const std::optional<int> queued = std::exchange(m_Queued, std::nullopt);
    if (!done) {
        // Nothing was copied: the view the user came from is still the one in force.
        m_Shown = from;
        if (m_Window.SwitchFailed)
            m_Window.SwitchFailed();
        if (m_Window.ShowTab)
            m_Window.ShowTab(from);
        return;
    }
    Settle(tab);
    if (queued && *queued != tab)
        Switch(*queued, tab);
}

void RichBodyViews::Settle(int tab) {
    m_Shown = tab;
    if (tab == Design)
        m_SourceLast = false;
    else if (tab == Source)
        m_SourceLast = true;
    m_Window.DesignShown(tab == Design);
    m_Window.HidePopups();
}

std::optional<QString> RichBodyViews::Document() const {
    if (m_SourceLast)
        return m_Window.SourceBox.Text();
    return m_Window.Editor.AnsweredDocument();
}

std::optional<QString> RichBodyViews::Text() const {
    const std::optional<QString> html = Document();
    if (!html)
        return std::nullopt;
    return m_Window.Editor.AnsweredText(*html);
}

void RichBodyViews::Load(const QString& html) {
    // A switch under way is overtaken: what it would copy is replaced anyway.
    if (m_Target) {
        ++*m_Generation;
        const int tab = *std::exchange(m_Target, std::nullopt);
        m_Queued.reset();
        if (m_Window.Waiting)
            m_Window.Waiting(false);
        Settle(tab);
    }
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
