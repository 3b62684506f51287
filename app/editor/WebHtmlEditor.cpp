// The editor's commands, its document loads and its font dialog.
#include "app/editor/WebHtmlEditor.h"

#include "app/editor/DocumentCopy.h"
#include "app/editor/DocumentPrint.h"
#include "app/editor/EditorPage.h"
#include "app/editor/EditorScripts.h"
#include "app/editor/EditorWebPage.h"
#include "app/editor/HtmlCommand.h"
#include "app/editor/PageBridge.h"
#include "app/editor/PressCounter.h"

#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/FontDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "smtp/PictureSource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QOpenGLWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <optional>
#include <utility>

namespace Tavrel {

namespace {

struct ExecName {
    int Command;
    const char* Name;
};

// Commands that are plain execCommand calls without a value.
const ExecName kPlainCommands[] = {
    {HtmlCommand::Bold, "bold"},
    {HtmlCommand::Delete, "forwardDelete"}, // as the Delete key: the selection, else forwards
    {HtmlCommand::Indent, "indent"},
    {HtmlCommand::Italic, "italic"},
    {HtmlCommand::Centre, "justifyCenter"},
    {HtmlCommand::AlignLeft, "justifyLeft"},
    {HtmlCommand::AlignRight, "justifyRight"},
    {HtmlCommand::NumberedList, "insertOrderedList"},
    {HtmlCommand::Outdent, "outdent"},
    {HtmlCommand::SelectAll, "selectAll"},
    {HtmlCommand::Underline, "underline"},
    {HtmlCommand::Unlink, "unlink"},
    {HtmlCommand::BulletedList, "insertUnorderedList"},
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Qt WebEngine's Chromium frees one of its objects with the size of another type when a page
// goes (inside ~WebContentsAdapter). AddressSanitizer cannot suppress that kind of report by
// library or function, so the programs that host this editor leave that one check off.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

WebHtmlEditor::WebHtmlEditor(QWidget* parent, EditorPage* ahead)
    : HtmlEditor(parent), m_Presses(new PressCounter(this)),
      m_Copy(new DocumentCopy([this](auto done) { ReadCopy(std::move(done)); }, this)) {
    m_Clock.start();
    std::unique_ptr<EditorPage> own;
    if (!ahead)
        ahead = (own = std::make_unique<EditorPage>()).get();
    m_View = new QWebEngineView(parent);
    m_View->installEventFilter(this);
    m_Bridge = new PageBridge(
        m_View,
        [this](const QString& script, Answer done, bool holdsInput) {
            Ask(script, std::move(done), holdsInput);
        },
        this);
    const bool loaded = ahead->Loaded();
    // Taking in the page drops its own hidden render window, and Qt then forgets which window
    // is active though the keyboard never left it; the window keeps its shortcuts.
    const QPointer<QWidget> active = QApplication::activeWindow();
    ahead->MoveInto(this, m_View);
    if (active && !QApplication::activeWindow())
        QApplication::setActiveWindow(active);
    ConnectPage(m_View->page());
    m_Copy->Loaded(EditorPage::EmptyDocument);
    connect(this, &HtmlEditor::DocumentChanged, m_Copy, &DocumentCopy::Changed);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusMoved(now); });
    if (loaded)
        StartEditing({});
    else
        BeginLoad({});
}

WebHtmlEditor::~WebHtmlEditor() {
    m_Alive.reset();
    *m_StopReading = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // The view and its input child send events while they are torn down, when they are no
    // longer views: stop watching them first. The page belongs to the profile's lifetime: it
    // goes first.
    if (m_Input) {
        m_Input->removeEventFilter(this);
        m_Input->removeEventFilter(m_Presses);
    }
    if (m_View) {
        m_View->removeEventFilter(this);
        delete m_View;
    }
    // So do the pages of prints under way.
    qDeleteAll(findChildren<DocumentPrint*>(Qt::FindDirectChildrenOnly));
}

bool WebHtmlEditor::Gone() const {
    return m_Bridge->Gone();
}

bool WebHtmlEditor::AnsweredWithin(qint64 ms) const {
    return m_Bridge->AnsweredWithin(ms);
}

QWebEngineView* WebHtmlEditor::View() const {
    return m_View;
}

HtmlEditor* WebHtmlEditor::InHost(QWidget* host) {
    return InHostOnPage(host, nullptr);
}

HtmlEditor* WebHtmlEditor::InHostOnPage(QWidget* host, EditorPage* ahead) {
    auto* editor = new WebHtmlEditor(host, ahead);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor->View());
    return editor;
}

void WebHtmlEditor::PrepareWindow(QWidget* host) {
    // Only on X: a platform without OpenGL windows (offscreen) composes the view without.
    if (QGuiApplication::platformName() != u"xcb")
        return;
    // Never shown: its kind alone sets how the window is composed.
    (new QOpenGLWidget(host))->hide();
}

QString WebHtmlEditor::HtmlColor(quint32 colorReference) {
    return QStringLiteral("#%1%2%3")
        .arg(colorReference & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colorReference >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colorReference >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

bool WebHtmlEditor::Busy() const {
    constexpr qint64 kBusyMs = 500;
    const qint64 now = m_Clock.elapsed();
    return (Loading() && now - m_LoadStarted > kBusyMs) ||
           (m_Order.ReadingClipboard() && now - m_ReadStarted > kBusyMs) ||
           m_Bridge->WaitingLongerThan(kBusyMs);
}

void WebHtmlEditor::LoadDocument(const QString& html, DocumentLoad done) {
    m_Copy->Loaded(html);
    SendEdits();
    InTurn([this, html, done = std::move(done)]() mutable {
        BeginLoad(std::move(done));
        StartLoad(html);
    });
}

// Calls given from here on wait until the page has loaded.
void WebHtmlEditor::BeginLoad(DocumentLoad done) {
    // Input to the view's input child comes before it is known here: watch the whole program
    // while the document loads.
    if (m_Order.Load())
        QCoreApplication::instance()->installEventFilter(this);
    m_LoadStarted = m_Clock.elapsed();
    // The new document counts its keys afresh: those still held are all it will have been given.
    m_KeysSeen = 0;
    m_KeysGiven = KeysHeldForLoad();
    m_Presses->Presses = 0;
    m_LoadDone = std::move(done);
}

void WebHtmlEditor::PageLoaded(bool ok) {
    if (!Loading())
        return;
    if (!ok)
        return EndLoad(false);
    if (!m_LargeDocument.isEmpty())
        return WriteLargeDocument();
    StartEditing([this, run = m_PageRuns](bool editing) {
        if (Loading() && run == m_PageRuns)
            EndLoad(editing);
    });
}

void WebHtmlEditor::WriteLargeDocument() {
    const auto current = [this, run = m_PageRuns] {
        return Loading() && run == m_PageRuns;
    };
    const auto written = [this, current](const std::optional<QVariant>& answer) {
        if (!current())
            return;
        if (!answer)
            return EndLoad(false);
        StartEditing([this, current](bool editing) {
            if (current())
                EndLoad(editing);
        });
    };
    m_Bridge->Hand(std::exchange(m_LargeDocument, {}),
                   [this, current, written](const std::optional<QString>& given) {
                       if (!current())
                           return;
                       if (!given)
                           return EndLoad(false);
                       m_Bridge->Call(EditorPage::WriteScript(*given), written);
                   });
}

void WebHtmlEditor::EndLoad(bool loaded) {
    m_Order.Loaded();
    if (loaded)
        m_FailedRenewals = 0;
    if (std::exchange(m_FocusBack, false) && loaded)
        m_View->setFocus(Qt::OtherFocusReason);
    if (DocumentLoad done = std::exchange(m_LoadDone, {}))
        done(loaded);
    // A held load holds the calls after it again.
    RunHeld();
    if (!Loading())
        OpenToInput();
}

void WebHtmlEditor::StartLoad(const QString& html) {
    m_LargeDocument = EditorPage::Load(m_View->page(), html);
}

// Design mode on, past any load that holds the other calls.
void WebHtmlEditor::StartEditing(DocumentLoad done) {
    m_Bridge->Call(Script("startEditing")
                       .replace(QLatin1String("%PASTE_UNREAD%"), EditorWebPage::PasteUnreadLine),
                   [this, done = std::move(done)](const std::optional<QVariant>& answer) {
                       WatchInput();
                       if (done)
                           done(answer.has_value());
                   });
    // A renewed page: the caret where it was in the copy, before the page takes input.
    if (const auto caret = std::exchange(m_CaretBack, std::nullopt))
        m_Bridge->Call(Script("lineUnits") + Script("selectRange") +
                           QStringLiteral("(%1, %2)").arg(caret->first).arg(caret->second),
                       {});
}

void WebHtmlEditor::SetBodyAttribute(const QString& name, const QString& value) {
    Edit(QStringLiteral("document.body && document.body.setAttribute(%1, %2); true")
             .arg(JsLiteral(name), JsLiteral(value)));
    m_Copy->Changed();
}

void WebHtmlEditor::RemoveBodyAttribute(const QString& name) {
    Edit(QStringLiteral("document.body && document.body.removeAttribute(%1); true")
             .arg(JsLiteral(name)));
    m_Copy->Changed();
}

void WebHtmlEditor::SetBodyStyle(const QString& property, const QString& value) {
    Edit(QStringLiteral("document.body && document.body.style.setProperty(%1, %2); true")
             .arg(JsLiteral(property), JsLiteral(value)));
    m_Copy->Changed();
}

bool WebHtmlEditor::Exec(const QString& name, const QString& value, bool changes) {
    // A value of null would be taken as the text "null".
    Edit(Script("ensureCaret") + QStringLiteral("document.execCommand(%1, false, %2)")
                                     .arg(JsLiteral(name), JsLiteral(value)));
    if (changes)
        Q_EMIT DocumentChanged();
    return true;
}

bool WebHtmlEditor::SetFontName(const QString& name) {
    Edit(Script("ensureCaret") + Script("fontName") + u'(' + JsLiteral(name) + u')');
    Q_EMIT DocumentChanged();
    return true;
}

void WebHtmlEditor::InsertText(const QString& text) {
    // The page breaks lines at a line feed; a carriage return would stay in the text.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Exec(QStringLiteral("insertText"), lines);
}

void WebHtmlEditor::InsertHtml(const QString& html) {
    Exec(QStringLiteral("insertHTML"), html);
}

void WebHtmlEditor::TryInsertHtml(const QString& html, Inserted done) {
    const quint64 id = m_Bridge->NewId();
    // The page notes the answer with the insert; a question after it takes the note.
    Edit(Script("ensureCaret") +
         QStringLiteral("(window.inserted = window.inserted || {})[%1] = %2(function () {"
                        " document.execCommand('insertHTML', false, %3); })")
             .arg(id)
             .arg(Script("changes"), JsLiteral(html)));
    Q_EMIT DocumentChanged();
    Ask(QStringLiteral("(function (n) { var changed = !!n && n[%1] === true;"
                       " if (n) delete n[%1]; return changed; })(window.inserted)")
            .arg(id),
        [done = std::move(done)](const std::optional<QVariant>& changed) {
            done(changed && changed->toBool());
        });
}

void WebHtmlEditor::KeepSelection() {
    Edit(Script("lineUnits") + QStringLiteral("var keptSelection = ") + Script("readSelection") +
         QStringLiteral("; true"));
}

void WebHtmlEditor::RestoreSelection() {
    Edit(Script("lineUnits") + QStringLiteral("typeof keptSelection !== 'undefined' && ") +
         Script("selectRange") +
         QStringLiteral("(keptSelection[0], Math.max(keptSelection[0], keptSelection[1]))"));
}

void WebHtmlEditor::CaretToStart() {
    Edit(QStringLiteral("document.body && window.getSelection().collapse(document.body, 0)"));
}

// A script, not the page's copy action: that travels on a way of its own and overtook the
// Select All given just before it, copying the caret. The page notes whether it copied; a
// question after it takes the note. No selection is nothing to copy, not a failure.
bool WebHtmlEditor::CopySelection(bool cut) {
    const quint64 id = m_Bridge->NewId();
    Edit(QStringLiteral("(window.copied = window.copied || {})[%1] ="
                        " window.getSelection().isCollapsed || document.execCommand(%2)")
             .arg(id)
             .arg(JsLiteral(cut ? QStringLiteral("cut") : QStringLiteral("copy"))));
    if (cut)
        Q_EMIT DocumentChanged();
    Ask(QStringLiteral("(function (c) { var done = !!c && c[%1] === true; if (c) delete c[%1];"
                       " return done; })(window.copied)")
            .arg(id),
        [this](const std::optional<QVariant>& copied) {
            if (!(copied && copied->toBool()))
                Q_EMIT CopyFailed();
        });
    return true;
}

bool WebHtmlEditor::ExecCommand(int command, int option, const QVariant& argument) {
    for (const auto& plain : kPlainCommands) {
        if (plain.Command == command)
            return Exec(QString::fromLatin1(plain.Name), QString(),
                        command != HtmlCommand::SelectAll);
    }
    const bool prompt = option != HtmlCommand::DontPrompt && !argument.isValid();
    switch (command) {
    case HtmlCommand::Copy:
        return CopySelection(false);
    case HtmlCommand::Cut:
        return CopySelection(true);
    case HtmlCommand::Paste:
        // In turn with our other calls, so a read given after it finds the text.
        if (ClipboardTextReader::Applies())
            PasteInTurn(false);
        else
            Edit(Script("ensureCaret") + Script("paste"));
        Q_EMIT DocumentChanged();
        return true;
    // In turn with our other calls, so a read given after it finds the step taken back.
    case HtmlCommand::Undo:
        return Exec(QStringLiteral("undo"));
    case HtmlCommand::Redo:
        return Exec(QStringLiteral("redo"));
    case HtmlCommand::BackColor:
        return Exec(QStringLiteral("backColor"), HtmlColor(argument.toUInt()));
    case HtmlCommand::ForeColor:
        return Exec(QStringLiteral("foreColor"), HtmlColor(argument.toUInt()));
    case HtmlCommand::FontName:
        return SetFontName(argument.toString());
    case HtmlCommand::FontSize:
        return Exec(QStringLiteral("fontSize"), argument.toString());
    case HtmlCommand::Font:
        ChooseFont();
        return true;
    case HtmlCommand::Find: {
        const QString text = prompt ? Platform::InputBoxSeam::Ask(QStringLiteral("Find what:"),
                                                                  QStringLiteral("Find"))
                                    : argument.toString();
        if (text.isEmpty())
            return false;
        Edit(QStringLiteral("window.find(%1, false, false, true)").arg(JsLiteral(text)));
        return true;
    }
    case HtmlCommand::Hyperlink: {
        const QString url = prompt ? Platform::InputBoxSeam::Ask(QStringLiteral("URL:"),
                                                                 QStringLiteral("Hyperlink"),
                                                                 QStringLiteral("http://"))
                                   : argument.toString();
        return !url.isEmpty() && Exec(QStringLiteral("createLink"), url);
    }
    case HtmlCommand::Picture: {
        QString path = argument.toString();
        if (prompt) {
            Platform::CommonDialogSeam::Request request;
            request.kind = Platform::CommonDialogSeam::Kind::OpenFile;
            request.title = QStringLiteral("Picture");
            request.nameFilters = {QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp)")};
            const auto answer = Platform::CommonDialogSeam::Show(request);
            path = answer.accepted ? answer.files.value(0) : QString();
        }
        // The path as the page and the mail writer both read it back.
        return !path.isEmpty() &&
               Exec(QStringLiteral("insertImage"), Qpx::PictureSource::ReferenceTo(path));
    }
    default:
        return false;
    }
}

// The document as the user left it prints on a page of its own; a read that the page's end cut
// short is given again to the renewed page, which prints the window's copy.
void WebHtmlEditor::Print(std::shared_ptr<QPrinter> printer, Printed done) {
    ReadDocument([this, printer = std::move(printer),
                  done = std::move(done)](const std::optional<QString>& html) mutable {
        if (!html)
            return done(false);
        DocumentPrint::Start(*html, m_View->page()->profile(), std::move(printer), std::move(done),
                             this);
    });
}

void WebHtmlEditor::Focus() {
    m_View->activateWindow();
    m_View->setFocus();
    Ask(QStringLiteral("window.focus(); true"));
}

namespace {

// HTML font sizes 1 to 7 and the point sizes they show as.
int HtmlSizeOf(double points) {
    static const double sizes[] = {8, 10, 12, 14, 18, 24, 36};
    int size = 1;
    for (int i = 0; i < 7; ++i) {
        if (points >= sizes[i])
            size = i + 1;
    }
    return size;
}

} // namespace

// The font dialog for the selection: it opens on the selection's font once the page has said
// what that is, and each part the user changed is applied as its own command.
void WebHtmlEditor::ChooseFont() {
    Ask(QStringLiteral("[document.queryCommandValue('fontName'), "
                       "document.queryCommandValue('fontSize'), "
                       "document.queryCommandState('bold'), "
                       "document.queryCommandState('italic'), "
                       "document.queryCommandState('underline')]"),
        [this](const std::optional<QVariant>& answer) {
            const QVariantList state = answer.value_or(QVariant()).toList();
            if (state.size() == 5)
                ApplyFont(state);
        });
}

void WebHtmlEditor::ApplyFont(const QVariantList& state) {
    static const double points[] = {8, 10, 12, 14, 18, 24, 36};
    QFont current(state.at(0).toString().remove(u'"'));
    current.setPointSizeF(points[std::clamp(state.at(1).toInt(), 1, 7) - 1]);
    current.setBold(state.at(2).toBool());
    current.setItalic(state.at(3).toBool());
    current.setUnderline(state.at(4).toBool());
    const std::optional<QFont> chosen =
        Platform::FontDialogSeam::Choose(current, QStringLiteral("Font"));
    if (!chosen)
        return;
    SetFontName(chosen->family());
    Exec(QStringLiteral("fontSize"), QString::number(HtmlSizeOf(chosen->pointSizeF())));
    if (chosen->bold() != current.bold())
        Exec(QStringLiteral("bold"));
    if (chosen->italic() != current.italic())
        Exec(QStringLiteral("italic"));
    if (chosen->underline() != current.underline())
        Exec(QStringLiteral("underline"));
}

} // namespace Tavrel
