#include "app/editor/RichBodyViews.h"

#include "app/editor/HtmlEditor.h"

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

RichBodyViews::RichBodyViews(Window window)
    : m_Window(std::move(window)), m_Fill(m_Window.SourceBox), m_Read(m_Window.SourceBox) {
    // A pause in typing, not every key, reads the body again.
    m_Refresh.setSingleShot(true);
    m_Refresh.setInterval(200);
    QObject::connect(&m_Refresh, &QTimer::timeout, [this] { Refresh(); });
    QObject::connect(&m_Window.Editor, &HtmlEditor::DocumentChanged, &m_Refresh,
                     [this] { Changed(); });
}

void RichBodyViews::Changed() {
    ++*m_Changes;
    m_Refresh.start();
}

void RichBodyViews::Refresh() {
    if (m_Refreshing) {
        m_Refresh.start();
        return;
    }
    m_Refreshing = true;
    Read([this](const std::optional<Body>&) { m_Refreshing = false; });
}

void RichBodyViews::Read(BodyRead done, bool given) {
    const auto alive = std::weak_ptr<quint64>(m_Changes);
    // A body read from the editor is kept when nothing changed it meanwhile.
    auto use = [this, alive, done](const std::optional<Body>& body, std::optional<quint64> at) {
        if (alive.expired())
            return;
        if (body && (!at || *at == *m_Changes)) {
            m_Last = body;
            m_LastAt = at;
        }
        done(body);
    };
    if (m_SourceLast) {
        const QString html = SourceText();
        return m_Window.Editor.ReadText(html, [use, html](const std::optional<QString>& text) {
            use(text ? std::optional<Body>(Body{html, *text}) : std::nullopt, std::nullopt);
        });
    }
    const quint64 at = *m_Changes;
    auto read = [use, at](const std::optional<HtmlEditor::DocumentText>& read) {
        use(read ? std::optional<Body>(Body{read->Html, read->Text}) : std::nullopt, at);
    };
    if (given)
        m_Window.Editor.ReadDocumentTextGiven(std::move(read));
    else
        m_Window.Editor.ReadDocumentText(std::move(read));
}

void RichBodyViews::ReadHtml(std::function<void(const std::optional<QString>& html)> done) {
    if (m_SourceLast)
        return done(SourceText());
    m_Window.Editor.ReadDocument(std::move(done));
}

std::optional<RichBodyViews::Body> RichBodyViews::Now() {
    auto answer = std::make_shared<std::optional<std::optional<Body>>>();
    Read([answer](const std::optional<Body>& body) { *answer = body; });
    return answer->has_value() ? **answer : Last();
}

std::optional<RichBodyViews::Body> RichBodyViews::Last() const {
    if (m_SourceLast) {
        const QString html = SourceText();
        if (m_Last && !m_LastAt && m_Last->Html == html)
            return m_Last;
        return Body{html, std::nullopt};
    }
    if (m_Last && m_LastAt == *m_Changes)
        return m_Last;
    return std::nullopt;
}

void RichBodyViews::EditorFromSource() {
    m_Window.Editor.SetDocumentHtml(SourceText());
    m_EditorBehind = false;
    Changed();
}

// The source text and the preview follow the editor's document once it answers.
void RichBodyViews::SourceFromEditor() {
    const quint64 at = *m_Changes;
    m_Window.Editor.ReadDocument(
        Guarded(m_Generation, [this, at](const std::optional<QString>& html) {
            if (!html)
                return;
            SetSource(*html, at);
            ShowPreview(*html);
        }));
}

// The preview shows the editor's document read back, not the raw source text.
void RichBodyViews::ShowPreview() {
    m_Window.Editor.ReadDocument(Guarded(m_Generation, [this](const std::optional<QString>& html) {
        if (html)
            ShowPreview(*html);
    }));
}

void RichBodyViews::ShowPreview(const QString& html) {
    const QString file = m_Window.PreviewFile();
    m_PreviewWriter.Write(file, html, [this, file] { m_Window.ShowPreview(file); });
}

// A document loaded anew has no caret: typing goes in at its start, as after opening one, and
// before any key typed meanwhile.
void RichBodyViews::LoadEditor(const Step& next) {
    Changed();
    m_Window.Editor.LoadDocument(SourceText(), Guarded(m_Generation, [this, next](bool loaded) {
                                     if (loaded)
                                         m_EditorBehind = false;
                                     next(loaded);
                                 }));
    m_Window.Editor.CaretToStart();
}

void RichBodyViews::ReadEditor(const std::function<void(const QString& html, quint64 readAt)>& use,
                               const Step& next) {
    const quint64 at = *m_Changes;
    m_Window.Editor.ReadDocument(
        Guarded(m_Generation, [use, next, at](const std::optional<QString>& html) {
            if (html)
                use(*html, at);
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
    if (tab != Source && SourceEdited())
        return ReadSourceEdits([this, tab, previousTab] { Copy(tab, previousTab); });
    Copy(tab, previousTab);
}

void RichBodyViews::Copy(int tab, int previousTab) {
    const Step done = [this, tab, previousTab](bool copied) {
        Finish(tab, previousTab, copied);
    };
    switch (tab) {
    case Design:
        TakeSourceEdits();
        if (m_EditorBehind)
            LoadEditor(done);
        else
            done(true);
        break;
    case Source:
        if (previousTab == Design && !SourceCurrent())
            ReadEditor([this](const QString& html, quint64 at) { SetSource(html, at); }, done);
        else
            done(true);
        break;
    case Preview:
        // Leaving Preview copies nothing later, as both copies are equal from here on.
        TakeSourceEdits();
        if (m_EditorBehind) {
            LoadEditor([this, done](bool loaded) {
                if (!loaded)
                    return done(false);
                ReadEditor([this](const QString& html, quint64) { ShowPreview(html); }, done);
            });
        } else if (SourceCurrent()) {
            ShowPreview(m_Source);
            done(true);
        } else if (m_Shown == Source) {
            ReadEditor([this](const QString& html, quint64) { ShowPreview(html); }, done);
        } else {
            ReadEditor(
                [this](const QString& html, quint64 at) {
                    SetSource(html, at);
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
    Hold();
}

void RichBodyViews::Hold() {
    if (m_Held == Switching())
        return;
    m_Held = Switching();
    if (m_Window.Waiting)
        m_Window.Waiting(m_Held);
}

// The views are let go only once what follows the switch (the box's fill, a switch asked for
// meanwhile) has begun, so the keys kept go to the view they were typed for, once it shows.
void RichBodyViews::Finish(int tab, int from, bool done) {
    m_Target.reset();
    const std::optional<int> queued = std::exchange(m_Queued, std::nullopt);
    if (!done) {
        // Nothing was copied: the view the user came from is still the one in force.
        m_Shown = from;
        Hold();
        if (m_Window.SwitchFailed)
            m_Window.SwitchFailed();
        if (m_Window.ShowTab)
            m_Window.ShowTab(from);
        return;
    }
    Settle(tab);
    if (queued && *queued != tab)
        Switch(*queued, tab);
    Hold();
}

void RichBodyViews::Settle(int tab) {
    if (m_Shown == Source && tab != Source) {
        TakeSourceEdits();
        m_Fill.Stop();
        Hold();
    }
    m_Shown = tab;
    if (tab == Source && !m_BoxHolds && !m_Fill.Filling())
        FillBox();
    if (tab == Design)
        m_SourceLast = false;
    else if (tab == Source)
        m_SourceLast = true;
    m_Window.DesignShown(tab == Design);
    m_Window.HidePopups();
}

void RichBodyViews::Load(const QString& html) {
    // A switch under way is overtaken: what it would copy is replaced anyway.
    if (m_Target) {
        ++*m_Generation;
        const int tab = *std::exchange(m_Target, std::nullopt);
        m_Queued.reset();
        Hold();
        Settle(tab);
    }
    m_Read.Stop();
    m_Window.Editor.SetDocumentHtml(html);
    m_EditorBehind = false;
    Changed();
    SetSource(html);
    if (m_Shown == Preview)
        ShowPreview();
}

QString RichBodyViews::SourceText() const {
    if (m_Read.Reading())
        return m_Read.Text();
    // While Source shows, the user edits the box itself.
    return SourceEdited() ? m_Window.SourceBox.Text() : m_Source;
}

bool RichBodyViews::SourceEdited() const {
    return m_Shown == Source && m_BoxHolds && m_Window.SourceBox.Modified();
}

void RichBodyViews::TakeSourceEdits() {
    if (!SourceEdited())
        return;
    TakeSource(m_Window.SourceBox.Text());
    m_Window.SourceBox.Modified(false);
}

void RichBodyViews::TakeSource(const QString& text) {
    m_Source = text;
    m_SourceReadAt.reset();
    m_EditorBehind = true;
}

// Megabytes read out of the box stop the window: it gives its document to another thread, and
// takes the text again when Source shows next.
void RichBodyViews::ReadSourceEdits(std::function<void()> next) {
    m_BoxHolds = false;
    m_Read.Start(Guarded(m_Generation, [this, next](const QString& text) {
        TakeSource(text);
        next();
    }));
}

bool RichBodyViews::SourceCurrent() const {
    return m_SourceReadAt == *m_Changes;
}

void RichBodyViews::SetSource(const QString& html, std::optional<quint64> readAt) {
    m_Source = html;
    m_SourceReadAt = readAt;
    if (m_Shown == Source) {
        FillBox();
    } else if (m_BoxHolds) {
        m_Window.SourceBox.Text(QString());
        m_BoxHolds = false;
    }
}

// Laying out a large text takes seconds, so the box takes it only when it shows, made into
// its document on another thread; meanwhile it shows nothing and the views take no input.
void RichBodyViews::FillBox() {
    if (m_BoxHolds)
        m_Window.SourceBox.Text(QString());
    m_BoxHolds = false;
    m_Fill.Start(m_Source, [this] {
        m_BoxHolds = true;
        Hold();
    });
    Hold();
}

void RichBodyViews::EditorUpToDate() {
    TakeSourceEdits();
    if (m_EditorBehind)
        EditorFromSource();
}

void RichBodyViews::EditorEdited() {
    if (m_Shown != Preview)
        return;
    m_SourceLast = false;
    SourceFromEditor();
}

} // namespace Tavrel
