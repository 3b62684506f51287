#include "app/editor/WebHtmlEditor.h"

#include "app/editor/EditorPage.h"
#include "app/editor/HtmlCommand.h"

#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/FontDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"

#include <QChildEvent>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <optional>
#include <utility>

namespace Tavrel {
namespace {

int s_TimeoutMs = 30000;
// setHtml refuses documents over 2 MB; those load from a file.
constexpr qsizetype kSetHtmlLimit = 2 * 1024 * 1024 - 4096;

// A text as a JavaScript string literal.
QString Js(const QString& text) {
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The document whole: every node of the document, so a doctype and comments around <html>
// come back too.
const char* const kReadDocument = R"JS((function () {
  var out = '';
  for (var n = document.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === 10) {
      out += '<!DOCTYPE ' + n.name + (n.publicId ? ' PUBLIC "' + n.publicId + '"' : '') +
             (n.systemId ? (n.publicId ? ' "' : ' SYSTEM "') + n.systemId + '"' : '') + '>';
    } else if (n.nodeType === 8) {
      out += '<!--' + n.data + '-->';
    } else if (n.nodeType === 1) {
      out += n.outerHTML;
    }
    if (n.nextSibling) out += '\r\n';
  }
  return out;
})())JS";

// The text of HTML as a reader sees it: breaks and blocks become line ends, runs of blanks one
// except non-breaking ones.
const char* const kRenderFunction = R"JS((function (html) {
  var doc = document.implementation.createHTMLDocument('');
  doc.documentElement.innerHTML = html;
  var blocks = /^(P|DIV|LI|TR|H[1-6]|BLOCKQUOTE|PRE|TABLE|UL|OL|DL|DT|DD|ADDRESS|HR)$/;
  var out = '';
  function nl() { if (out.length && !out.endsWith('\n')) out += '\n'; }
  function walk(node) {
    for (var n = node.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 3) out += n.data.replace(/[ \t\r\n]+/g, ' ');
      else if (n.nodeType !== 1) continue;
      else if (n.tagName === 'BR') out += '\n';
      else if (/^(SCRIPT|STYLE|HEAD|TITLE)$/.test(n.tagName)) continue;
      else if (blocks.test(n.tagName)) { nl(); walk(n); nl(); }
      else if (n.tagName === 'TD' || n.tagName === 'TH') { walk(n); out += '\t'; }
      else walk(n);
    }
  }
  walk(doc.body || doc.documentElement);
  // Blanks the page keeps (non-breaking) stay, indentation included.
  return out.replace(/ *\n */g, '\n').replace(/\n+$/, '').replace(/\u00a0/g, ' ')
            .replace(/\n/g, '\r\n');
}))JS";

// The selection as offsets into the body's text.
const char* const kReadSelection = R"JS((function () {
  var s = window.getSelection();
  if (!document.body || s.rangeCount === 0) return [0, 0];
  var r = s.getRangeAt(0);
  function offset(node, at) {
    var before = document.createRange();
    before.setStart(document.body, 0);
    before.setEnd(node, at);
    return before.toString().length;
  }
  return [offset(r.startContainer, r.startOffset), offset(r.endContainer, r.endOffset)];
})())JS";

// Selects from one text offset to another; an offset past the text goes to the body's end.
const char* const kSelectRange = R"JS((function (start, end) {
  if (!document.body) return false;
  var r = document.createRange();
  r.selectNodeContents(document.body);
  r.collapse(false);
  var endRange = r.cloneRange();
  var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  var seen = 0, startSet = false, endSet = false;
  for (var n = walk.nextNode(); n; n = walk.nextNode()) {
    var length = n.data.length;
    if (!startSet && start <= seen + length) { r.setStart(n, start - seen); startSet = true; }
    if (!endSet && end <= seen + length) { endRange.setStart(n, end - seen); endSet = true; }
    seen += length;
  }
  r.setEnd(endRange.startContainer, endRange.startOffset);
  if (!startSet) r.collapse(false);
  var s = window.getSelection();
  s.removeAllRanges();
  s.addRange(r);
  return true;
}))JS";

// A caret for commands that need one: at the start of the body when there is none.
const char* const kEnsureCaret = R"JS((function () {
  var s = window.getSelection();
  if (s.rangeCount === 0 && document.body) {
    var r = document.createRange();
    r.setStart(document.body, 0);
    r.collapse(true);
    s.addRange(r);
  }
})();)JS";

// One answer waited for: the event loop runs, user input held back, until it comes or the
// time-out passes. The answer ends the wait itself, so no time goes between the two.
class PendingAnswer {
public:
    void Finish() {
        m_Done = true;
        if (m_Loop)
            m_Loop->quit();
    }
    bool Done() const { return m_Done; }
    void Wait() {
        if (m_Done)
            return;
        QEventLoop loop;
        m_Loop = &loop;
        QTimer::singleShot(s_TimeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_Loop = nullptr;
    }

private:
    bool m_Done = false;
    QEventLoop* m_Loop = nullptr;
};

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

WebHtmlEditor::WebHtmlEditor(QWidget* parent, EditorPage* ahead) : HtmlEditor(parent) {
    std::unique_ptr<EditorPage> own;
    if (!ahead)
        ahead = (own = std::make_unique<EditorPage>()).get();
    m_View = new QWebEngineView(parent);
    m_View->installEventFilter(this);
    const bool loaded = ahead->Loaded();
    ahead->MoveInto(this, m_View);
    if (!loaded) {
        PendingAnswer pending;
        const auto connection = connect(m_View->page(), &QWebEnginePage::loadFinished, this,
                                        [&pending] { pending.Finish(); });
        pending.Wait();
        disconnect(connection);
    }
    StartEditing();
}

WebHtmlEditor::~WebHtmlEditor() {
    m_Alive.reset();
    // The view and its input child send events while they are torn down, when they are no
    // longer views: stop watching them first. The page belongs to the profile's lifetime: it
    // goes first.
    if (m_Input)
        m_Input->removeEventFilter(this);
    if (m_View) {
        m_View->removeEventFilter(this);
        delete m_View;
    }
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

QString WebHtmlEditor::HtmlColor(quint32 colorReference) {
    return QStringLiteral("#%1%2%3")
        .arg(colorReference & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colorReference >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colorReference >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

void WebHtmlEditor::AnswerTimeout(int milliseconds) {
    s_TimeoutMs = milliseconds;
}

void WebHtmlEditor::Ask(const QString& script, Answer done) {
    auto pending = std::make_shared<Answer>(std::move(done));
    auto finish = [pending,
                   alive = std::weak_ptr<bool>(m_Alive)](const std::optional<QVariant>& value) {
        if (alive.expired() || !*pending)
            return;
        const Answer answer = std::exchange(*pending, {});
        answer(value);
    };
    QTimer::singleShot(s_TimeoutMs, this, [finish] { finish(std::nullopt); });
    // The answer is handed on from our own event loop, not from inside the page's task: a page
    // call made from there would wait for answers the page cannot give until that task ends.
    m_View->page()->runJavaScript(
        script, QWebEngineScript::ApplicationWorld, [this, finish](const QVariant& value) {
            QMetaObject::invokeMethod(
                this, [finish, value] { finish(value); }, Qt::QueuedConnection);
        });
}

void WebHtmlEditor::ReadDocument(DocumentRead done) {
    Ask(QString::fromLatin1(kReadDocument), [done](const std::optional<QVariant>& value) {
        // The script answers with text; anything else is no answer.
        if (value && value->typeId() == QMetaType::QString)
            done(value->toString());
        else
            done(std::nullopt);
    });
}

void WebHtmlEditor::LoadDocument(const QString& html, DocumentLoad done) {
    struct Load {
        DocumentLoad Done;
        QMetaObject::Connection Finished;
    };
    auto load = std::make_shared<Load>(Load{std::move(done), {}});
    auto finish = [this, load, alive = std::weak_ptr<bool>(m_Alive)](bool loaded) {
        if (alive.expired() || !load->Done)
            return;
        disconnect(load->Finished);
        if (!loaded) {
            std::exchange(load->Done, {})(false);
            return;
        }
        Ask(QStringLiteral("document.designMode = 'on'; "
                           "document.execCommand('styleWithCSS', false, false); true"),
            [this, load](const std::optional<QVariant>& answer) {
                WatchInput();
                std::exchange(load->Done, {})(answer.has_value());
            });
    };
    load->Finished = connect(
        m_View->page(), &QWebEnginePage::loadFinished, this, [finish](bool ok) { finish(ok); },
        Qt::QueuedConnection);
    QTimer::singleShot(s_TimeoutMs, this, [finish] { finish(false); });
    StartLoad(html);
}

QVariant WebHtmlEditor::Run(const QString& script) const {
    return Answered(script).value_or(QVariant());
}

// One script in our own world, waited for; an answer after the time-out is dropped.
std::optional<QVariant> WebHtmlEditor::Answered(const QString& script) const {
    struct Answer {
        PendingAnswer Pending;
        QVariant Value;
    };
    auto answer = std::make_shared<Answer>();
    m_View->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [answer](const QVariant& value) {
                                      answer->Value = value;
                                      answer->Pending.Finish();
                                  });
    answer->Pending.Wait();
    if (!answer->Pending.Done())
        return std::nullopt;
    return answer->Value;
}

std::optional<QString> WebHtmlEditor::AnsweredString(const QString& script) const {
    const std::optional<QVariant> value = Answered(script);
    // The scripts answer with text; anything else is no answer.
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

void WebHtmlEditor::SetDocumentHtml(const QString& html) {
    auto loaded = std::make_shared<PendingAnswer>();
    const auto connection = connect(m_View->page(), &QWebEnginePage::loadFinished, this,
                                    [loaded] { loaded->Finish(); });
    StartLoad(html);
    loaded->Wait();
    disconnect(connection);
    StartEditing();
}

void WebHtmlEditor::StartLoad(const QString& html) {
    const QByteArray bytes = html.toUtf8();
    m_LargeDocument.reset();
    if (bytes.size() <= kSetHtmlLimit) {
        m_View->page()->setHtml(html, QUrl(QStringLiteral("file:///")));
        return;
    }
    m_LargeDocument =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/XXXXXX.html"));
    if (m_LargeDocument->open()) {
        m_LargeDocument->write(bytes);
        m_LargeDocument->flush();
        m_View->page()->load(QUrl::fromLocalFile(m_LargeDocument->fileName()));
    }
}

void WebHtmlEditor::StartEditing() {
    Run(QStringLiteral("document.designMode = 'on'; "
                       "document.execCommand('styleWithCSS', false, false); true"));
    WatchInput();
}

QString WebHtmlEditor::DocumentHtml() const {
    return AnsweredDocument().value_or(QString());
}

void WebHtmlEditor::SetBodyAttribute(const QString& name, const QString& value) {
    Run(QStringLiteral("document.body && document.body.setAttribute(%1, %2); true")
            .arg(Js(name), Js(value)));
}

void WebHtmlEditor::RemoveBodyAttribute(const QString& name) {
    Run(QStringLiteral("document.body && document.body.removeAttribute(%1); true").arg(Js(name)));
}

void WebHtmlEditor::SetBodyStyle(const QString& property, const QString& value) {
    Run(QStringLiteral("document.body && document.body.style.setProperty(%1, %2); true")
            .arg(Js(property), Js(value)));
}

QString WebHtmlEditor::RenderedText() const {
    return RenderedText(Run(QStringLiteral("document.documentElement.outerHTML")).toString());
}

QString WebHtmlEditor::RenderedText(const QString& html) const {
    return AnsweredText(html).value_or(QString());
}

std::optional<QString> WebHtmlEditor::AnsweredDocument() const {
    return AnsweredString(QString::fromLatin1(kReadDocument));
}

std::optional<QString> WebHtmlEditor::AnsweredText(const QString& html) const {
    return AnsweredString(QString::fromLatin1(kRenderFunction) + u'(' + Js(html) + u')');
}

bool WebHtmlEditor::Exec(const QString& name, const QString& value, bool changes) {
    // A value of null would be taken as the text "null".
    const bool done =
        Run(QString::fromLatin1(kEnsureCaret) +
            QStringLiteral("document.execCommand(%1, false, %2)").arg(Js(name), Js(value)))
            .toBool();
    if (done && changes)
        Q_EMIT DocumentChanged();
    return done;
}

void WebHtmlEditor::InsertText(const QString& text) {
    Exec(QStringLiteral("insertText"), text);
}

void WebHtmlEditor::InsertHtml(const QString& html) {
    Exec(QStringLiteral("insertHTML"), html);
}

bool WebHtmlEditor::TriggerPageAction(int action) {
    m_View->page()->triggerAction(static_cast<QWebEnginePage::WebAction>(action));
    Run(QStringLiteral("true")); // the action has reached the page once our next call returns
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
        return TriggerPageAction(QWebEnginePage::Copy);
    case HtmlCommand::Cut:
        Q_EMIT DocumentChanged();
        return TriggerPageAction(QWebEnginePage::Cut);
    case HtmlCommand::Paste:
        Q_EMIT DocumentChanged();
        return TriggerPageAction(QWebEnginePage::Paste);
    case HtmlCommand::Undo:
        return Exec(QStringLiteral("undo"));
    case HtmlCommand::Redo:
        return Exec(QStringLiteral("redo"));
    case HtmlCommand::BackColor:
        return Exec(QStringLiteral("backColor"), HtmlColor(argument.toUInt()));
    case HtmlCommand::ForeColor:
        return Exec(QStringLiteral("foreColor"), HtmlColor(argument.toUInt()));
    case HtmlCommand::FontName:
        return Exec(QStringLiteral("fontName"), argument.toString());
    case HtmlCommand::FontSize:
        return Exec(QStringLiteral("fontSize"), argument.toString());
    case HtmlCommand::Font:
        return ChooseFont();
    case HtmlCommand::Find: {
        const QString text = prompt ? Platform::InputBoxSeam::Ask(QStringLiteral("Find what:"),
                                                                  QStringLiteral("Find"))
                                    : argument.toString();
        return !text.isEmpty() &&
               Run(QStringLiteral("window.find(%1, false, false, true)").arg(Js(text))).toBool();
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
        // The plain path, as the mail writer embeds it.
        return !path.isEmpty() && Exec(QStringLiteral("insertImage"), path);
    }
    default:
        return false;
    }
}

HtmlEditor::TextRange WebHtmlEditor::Selection() const {
    const QVariantList range = Run(QString::fromLatin1(kReadSelection)).toList();
    if (range.size() != 2)
        return {};
    return {range.at(0).toInt(), range.at(1).toInt()};
}

void WebHtmlEditor::Select(const TextRange& range) {
    Run(QString::fromLatin1(kSelectRange) +
        QStringLiteral("(%1, %2)").arg(range.Start).arg(std::max(range.Start, range.End)));
}

bool WebHtmlEditor::Print(QPrinter& printer) {
    struct Answer {
        PendingAnswer Pending;
        bool Ok = false;
    };
    auto finished = std::make_shared<Answer>();
    const auto connection =
        connect(m_View, &QWebEngineView::printFinished, this, [finished](bool ok) {
            finished->Ok = ok;
            finished->Pending.Finish();
        });
    m_View->print(&printer);
    finished->Pending.Wait();
    disconnect(connection);
    return finished->Ok;
}

void WebHtmlEditor::Focus() {
    m_View->activateWindow();
    m_View->setFocus();
    Run(QStringLiteral("window.focus(); true"));
}

// The view's input arrives at a child that WebEngine makes once a page shows; watch it.
void WebHtmlEditor::WatchInput() {
    QWidget* input = m_View->focusProxy();
    if (!input || input == m_Input)
        return;
    m_Input = input;
    input->setMouseTracking(true);
    input->installEventFilter(this);
}

// A key that changes the document: a printable character, a line end, a deletion or the
// editing shortcuts; copying, selecting and moving the caret change nothing.
bool WebHtmlEditor::Edits(const QKeyEvent& key) {
    static const QKeySequence::StandardKey editing[] = {QKeySequence::Paste, QKeySequence::Cut,
                                                        QKeySequence::Undo, QKeySequence::Redo};
    for (const auto sequence : editing)
        if (key.matches(sequence))
            return true;
    switch (key.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        return !key.text().isEmpty() && key.text().at(0).isPrint() &&
               !(key.modifiers() & Qt::ControlModifier);
    }
}

bool WebHtmlEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_View) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Show)
            QTimer::singleShot(0, this, &WebHtmlEditor::WatchInput);
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        Q_EMIT Clicked();
        break;
    case QEvent::MouseMove:
        Q_EMIT MouseMoved();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        Q_EMIT KeyPressed();
        if (Edits(*key))
            Q_EMIT DocumentChanged();
        break;
    }
    case QEvent::Drop:
        Q_EMIT DocumentChanged();
        break;
    default:
        break;
    }
    return false;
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

// The font dialog for the selection: it opens on the selection's font, and each part the
// user changed is applied as its own command.
bool WebHtmlEditor::ChooseFont() {
    const QVariantList state = Run(QStringLiteral("[document.queryCommandValue('fontName'), "
                                                  "document.queryCommandValue('fontSize'), "
                                                  "document.queryCommandState('bold'), "
                                                  "document.queryCommandState('italic'), "
                                                  "document.queryCommandState('underline')]"))
                                   .toList();
    if (state.size() != 5)
        return false;
    static const double points[] = {8, 10, 12, 14, 18, 24, 36};
    QFont current(state.at(0).toString().remove(u'"'));
    current.setPointSizeF(points[std::clamp(state.at(1).toInt(), 1, 7) - 1]);
    current.setBold(state.at(2).toBool());
    current.setItalic(state.at(3).toBool());
    current.setUnderline(state.at(4).toBool());
    const std::optional<QFont> chosen =
        Platform::FontDialogSeam::Choose(current, QStringLiteral("Font"));
    if (!chosen)
        return false;
    bool done = Exec(QStringLiteral("fontName"), chosen->family());
    done =
        Exec(QStringLiteral("fontSize"), QString::number(HtmlSizeOf(chosen->pointSizeF()))) && done;
    if (chosen->bold() != current.bold())
        done = Exec(QStringLiteral("bold")) && done;
    if (chosen->italic() != current.italic())
        done = Exec(QStringLiteral("italic")) && done;
    if (chosen->underline() != current.underline())
        done = Exec(QStringLiteral("underline")) && done;
    return done;
}

} // namespace Tavrel
