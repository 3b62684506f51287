#include "app/editor/WebHtmlEditor.h"

#include "app/editor/ClipboardTextReader.h"
#include "app/editor/DocumentCopy.h"
#include "app/editor/EditorPage.h"
#include "app/editor/EditorWebPage.h"
#include "app/editor/HtmlCommand.h"

#include "platform/ui/CommonDialogSeam.h"
#include "platform/ui/FontDialogSeam.h"
#include "platform/ui/InputBoxSeam.h"
#include "smtp/InlineMedia.h"
#include "smtp/PictureSource.h"

#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMimeData>
#include <QOpenGLWidget>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <optional>
#include <utility>

namespace Tavrel {
namespace {

// How long printing may take before it counts as failed.
constexpr int kPrintTimeoutMs = 30000;
// setHtml refuses documents over 2 MB; those are written into an empty page.
constexpr qsizetype kSetHtmlLimit = 2 * 1024 * 1024 - 4096;
// Text crosses between the page and the window in pieces of this many characters, so no one
// call carries megabytes and the window takes one piece at a time.
constexpr qsizetype kPiece = 512 * 1024;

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
  // Pieces joined once at the end: a string grown and looked at after every block would cost
  // the page time in the square of a large body's length.
  var parts = [], atLineStart = true;
  function add(s) { if (s) { parts.push(s); atLineStart = s.charAt(s.length - 1) === '\n'; } }
  function nl() { if (parts.length && !atLineStart) add('\n'); }
  function walk(node) {
    for (var n = node.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 3) add(n.data.replace(/[ \t\r\n]+/g, ' '));
      else if (n.nodeType !== 1) continue;
      else if (n.tagName === 'BR') add('\n');
      else if (/^(SCRIPT|STYLE|HEAD|TITLE)$/.test(n.tagName)) continue;
      else if (blocks.test(n.tagName)) { nl(); walk(n); nl(); }
      else if (n.tagName === 'TD' || n.tagName === 'TH') { walk(n); add('\t'); }
      else walk(n);
    }
  }
  walk(doc.body || doc.documentElement);
  var out = parts.join('');
  // Blanks the page keeps (non-breaking) stay, indentation included.
  return out.replace(/ *\n */g, '\n').replace(/\n+$/, '').replace(/\u00a0/g, ' ')
            .replace(/\n/g, '\r\n');
}))JS";

// Offsets into the body's lines: its text, with one place for each line break and for each
// block after the first, so the end of a line and an empty line after it are told apart.
// Applying a font wraps the text in new elements but keeps these offsets. visit(node, seen,
// units) is given each node that takes places, in order, until it answers with an offset.
const char* const kLineUnits = R"JS(
function lineUnits(visit) {
  var blocks = /^(P|DIV|LI|TR|TD|TH|H[1-6]|BLOCKQUOTE|PRE|TABLE|UL|OL|DL|DT|DD|ADDRESS|HR)$/;
  var walk = document.createTreeWalker(document.body,
                                       NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
  var seen = 0;
  for (var n = walk.nextNode(); n; n = walk.nextNode()) {
    var units = n.nodeType === 3 ? n.data.length
              : n.tagName === 'BR' || (seen > 0 && blocks.test(n.tagName)) ? 1 : 0;
    if (!units) continue;
    var found = visit(n, seen, units);
    if (found !== undefined) return found;
    seen += units;
  }
  return seen;
}
)JS";

// The selection as such offsets.
const char* const kReadSelection = R"JS((function () {
  var s = window.getSelection();
  if (!document.body || s.rangeCount === 0) return [0, 0];
  var r = s.getRangeAt(0);
  function offset(node, at) {
    var before = document.createRange();
    before.setStart(document.body, 0);
    before.setEnd(node, at);
    var p = document.createRange();
    return lineUnits(function (n, seen, units) {
      if (n === node && n.nodeType === 3) return seen + at;
      // A text counts once the point is past its end, a break once past it, a block once
      // the point is within it.
      if (n.nodeType === 3) p.setStart(n, units);
      else if (n.tagName === 'BR') p.setStartAfter(n);
      else p.setStart(n, 0);
      if (before.comparePoint(p.startContainer, p.startOffset) > 0) return seen;
    });
  }
  return [offset(r.startContainer, r.startOffset), offset(r.endContainer, r.endOffset)];
})())JS";

// Selects from one such offset to another; an offset past the body goes to its end.
const char* const kSelectRange = R"JS((function (start, end) {
  if (!document.body) return false;
  function point(offset) {
    var p = document.createRange();
    p.selectNodeContents(document.body);
    p.collapse(false);
    lineUnits(function (n, seen, units) {
      if (n.nodeType === 3 && offset <= seen + units) p.setStart(n, offset - seen);
      // Just before a break or a block: the end of the line before it.
      else if (n.nodeType !== 3 && offset === seen) p.setStartBefore(n);
      else return;
      return 0;
    });
    return p;
  }
  var r = point(start), to = point(end);
  r.setEnd(to.startContainer, to.startOffset);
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

// Design mode on, and plain text pasted as text nodes with a break at each line end, blanks
// kept visible as typing keeps them, tabs in a preformatted span: one insert, one Undo step,
// and far faster for a large text than a paragraph per line. A long text's lines between its
// first and its last go in blocks of a thousand: the page takes a second insert into one long
// run of breaks only after minutes. The first line joins the caret's line, the last the text
// after the caret. HTML is cleaned first and pasted the same way (see cleanPastedHtml); pictures
// and files alone paste as the page pastes them.
const char* const kStartEditing = R"JS(
document.designMode = 'on';
document.execCommand('styleWithCSS', false, false);
window.keysSeen = 0;
window.countKey = window.countKey || function () { window.keysSeen++; };
document.addEventListener('keydown', window.countKey, true);
// The selection just before each of the latest presses of a mouse button, by number: a paste
// still on its way when the user clicks lands where the selection was when it was given.
window.clicksSeen = 0;
window.beforeClick = {};
window.countClick = window.countClick || function () {
  var s = window.getSelection(), n = ++window.clicksSeen;
  window.beforeClick[n] = s.rangeCount ? s.getRangeAt(0).cloneRange() : null;
  delete window.beforeClick[n - 16];
};
document.addEventListener('mousedown', window.countClick, true);
if (!window.pastesPlain) {
  window.pastesPlain = true;
  window.pasted = null;
  window.plainPasteHtml = function (text) {
    function line(run) {
      return run.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                .replace(/ (?= )/g, '&nbsp;').replace(/^ /, '&nbsp;').replace(/ $/, '&nbsp;')
                .replace(/\t/g, '<span style="white-space:pre">\t</span>');
    }
    // Whether the caret's line goes on after it, before a break or a block.
    function lineGoesOn() {
      var s = window.getSelection();
      if (!s.rangeCount || !document.body) return false;
      var r = s.getRangeAt(0), node = r.endContainer, at = r.endOffset, next;
      var walk = document.createTreeWalker(document.body,
                                           NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
      if (node.nodeType === 3) {
        if (/[^ \t\r\n]/.test(node.data.slice(at))) return true;
        walk.currentNode = node;
        next = walk.nextNode();
      } else if (at < node.childNodes.length) {
        next = node.childNodes[at];
        walk.currentNode = next;
      } else {
        walk.currentNode = node;
        next = walk.nextSibling() || (walk.parentNode() && walk.nextSibling());
      }
      var blocks = /^(P|DIV|LI|TR|TD|TH|H[1-6]|BLOCKQUOTE|PRE|TABLE|UL|OL|DL|DT|DD|ADDRESS|HR)$/;
      for (var n = next; n; n = walk.nextNode()) {
        if (n.nodeType === 3) {
          if (/[^ \t\r\n]/.test(n.data)) return true;
        } else if (n.tagName === 'BR' || blocks.test(n.tagName)) {
          return false;
        } else if (n.tagName === 'IMG') {
          return true;
        }
      }
      return false;
    }
    var lines = text.split(/\r\n|\r|\n/).map(line), last = lines.length - 1, perBlock = 1000;
    // A text that ends in a line break where the caret's line ends leaves the caret on an empty
    // last line of the last block: a break after the blocks would take the caret to the start
    // of the block that follows.
    var endsLine = last > 0 && lines[last] === '' && !lineGoesOn(), html;
    if (last < perBlock && !endsLine) {
      html = lines.join('<br>');
    } else {
      var tail = '', end = last + 1;
      if (!endsLine) {
        tail = lines[last] === '' ? lines[--last] + '<br>' : lines[last];
        end = last;
      }
      var parts = [lines[0]];
      for (var i = 1; i < end; i = to) {
        var to = Math.min(i + perBlock, end);
        if (endsLine && to === end - 1) to = end; // the empty last line not alone in a block
        var block = lines.slice(i, to);
        // A block's last line, when empty, needs a break of its own to show.
        parts.push('<div>' + block.join('<br>') + (block[block.length - 1] === '' ? '<br>' : '') +
                   '</div>');
      }
      // The caret's empty last line is found again after the insert: see insertPasted.
      if (endsLine)
        parts[parts.length - 1] = '<div data-paste-end="">' + parts[parts.length - 1].slice(5);
      parts.push(tail);
      html = parts.join('');
    }
    return html;
  };
  // Pasted HTML as a mail may hold it: parsed in a document that loads and runs nothing, with
  // no elements that load, run or style the whole message, no event handlers and no script
  // addresses; text, structure and inline styles stay. The page's own paste of a style-sheet
  // link to the web together with a style element ends the render process.
  window.cleanPastedHtml = function (html) {
    var doc = new DOMParser().parseFromString(html, 'text/html');
    var drop = 'script,style,link,meta,base,title,iframe,frame,frameset,object,embed,applet';
    var found = doc.querySelectorAll(drop);
    for (var i = 0; i < found.length; i++) found[i].remove();
    var walk = doc.createTreeWalker(doc.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_COMMENT);
    var comments = [];
    var addresses = /^(href|src|action|formaction|background|data|poster|cite|xlink:href)$/;
    for (var n = walk.nextNode(); n; n = walk.nextNode()) {
      if (n.nodeType === 8) { comments.push(n); continue; }
      for (var a = n.attributes.length - 1; a >= 0; a--) {
        var name = n.attributes[a].name.toLowerCase();
        // An address as the page reads it: blanks and control characters inside the scheme
        // do not count.
        var value = n.attributes[a].value.replace(/[\u0000-\u0020]+/g, '');
        if (name.indexOf('on') === 0 ||
            (addresses.test(name) && /^(javascript|vbscript):/i.test(value)))
          n.removeAttribute(n.attributes[a].name);
      }
    }
    comments.forEach(function (c) { c.remove(); });
    return doc.body.innerHTML;
  };
  document.addEventListener('paste', function (e) {
    var data = e.clipboardData;
    if (!data) return;
    var markup = data.types.indexOf('text/html') >= 0 ? data.getData('text/html') : '';
    var html;
    if (markup) {
      html = window.cleanPastedHtml(markup);
    } else {
      if (data.files.length) return;
      var text = data.getData('text/plain');
      if (!text) {
        // Offered but not handed over: its program did not answer in time.
        if (data.types.indexOf('text/plain') >= 0) console.info('%PASTE_UNREAD%');
        return;
      }
      html = window.plainPasteHtml(text);
    }
    e.preventDefault();
    // Within our own paste command the page takes no second command: the command inserts it.
    if (window.pasting) window.pasted = html;
    else window.insertPasted(html);
  }, true);
  // Runs insert where the selection was after the page's first `clicks` presses of a mouse
  // button. A later press moved it: the insert goes where it was before that press, and the
  // selection the user has made since stays for what comes next. Otherwise the caret ends
  // after the insert, as a paste leaves it.
  window.atPasteMark = function (clicks, insert) {
    var at = window.clicksSeen > clicks ? window.beforeClick[clicks + 1] : null;
    var s = window.getSelection(), now = s.rangeCount ? s.getRangeAt(0).cloneRange() : null;
    if (!at || (now && at.compareBoundaryPoints(Range.START_TO_START, now) === 0 &&
                at.compareBoundaryPoints(Range.END_TO_END, now) === 0))
      return insert();
    s.removeAllRanges();
    s.addRange(at.cloneRange());
    insert();
    if (now) {
      s.removeAllRanges();
      s.addRange(now);
    }
  };
  // The insert may leave the caret at the end of the last text rather than on the empty line
  // after it (a face wrapping the lines does), where the next paste's first line would join
  // that text: the caret goes onto that line.
  window.insertPasted = function (html) {
    document.execCommand('insertHTML', false, html);
    var end = document.querySelector('div[data-paste-end]');
    if (!end) return;
    end.removeAttribute('data-paste-end');
    var r = document.createRange();
    if (end.lastChild && end.lastChild.nodeName === 'BR') r.setStartBefore(end.lastChild);
    else r.setStart(end, end.childNodes.length);
    r.collapse(true);
    var s = window.getSelection();
    s.removeAllRanges();
    s.addRange(r);
  };
}
true)JS";

// Edit > Paste: the page's own paste, as Ctrl+V gives it.
const char* const kPaste = R"JS((function () {
  window.pasting = true;
  window.pasted = null;
  try { document.execCommand('paste'); } finally { window.pasting = false; }
  if (window.pasted !== null) window.insertPasted(window.pasted);
  window.pasted = null;
  return true;
})())JS";

// Whether a change made by the function changed the document, whatever else the page does.
const char* const kChanges = R"JS((function (change) {
  var seen = new MutationObserver(function () {});
  seen.observe(document, {childList: true, subtree: true, characterData: true, attributes: true});
  try { change(); } finally { var changed = seen.takeRecords().length > 0; seen.disconnect(); }
  return changed;
}))JS";

// A face for the selection. The editor writes none where the face already shows, as the page's
// own default font does; a face of no font shows nowhere, so it is written, then named as
// chosen, and the mail names the font the editor showed. With nothing selected the stand-in
// face is kept for what is typed next and named as chosen as soon as the text is there.
const char* const kFontName = R"JS((function (name) {
  var temp = 'x-chosen-face-' + Date.now();
  if (!document.execCommand('fontName', false, temp)) return false;
  window.chosenFaces = window.chosenFaces || {};
  window.chosenFaces[temp] = name;
  function nameFaces() {
    var faces = document.querySelectorAll('font[face^="x-chosen-face-"]');
    for (var i = 0; i < faces.length; i++) {
      var chosen = window.chosenFaces[faces[i].getAttribute('face')];
      if (chosen) faces[i].setAttribute('face', chosen);
    }
    var styled = document.querySelectorAll('[style*="x-chosen-face-"]');
    for (var j = 0; j < styled.length; j++) {
      var face = styled[j].style.fontFamily.replace(/["']/g, '');
      if (window.chosenFaces[face])
        styled[j].style.fontFamily = '"' + window.chosenFaces[face].replace(/["\\]/g, '') + '"';
    }
  }
  nameFaces();
  if (!window.namingFaces) {
    window.namingFaces = true;
    document.addEventListener('input', nameFaces, true);
  }
  return true;
}))JS";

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

// Counts the presses given to the page's input, once each: while a document loads, the editor
// watches the whole program as well as the input, and sees them twice. A touch or a pen counts
// too, as the page may make a press of it: a count above the page's only loses a paste its
// place, one below would misplace it.
class PressCounter : public QObject {
public:
    using QObject::QObject;
    quint64 Presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            ++Presses;
            break;
        default:
            break;
        }
        return false;
    }
};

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
      m_Copy(new DocumentCopy([this](DocumentRead done) { ReadDocument(std::move(done)); }, this)) {
    m_Clock.start();
    std::unique_ptr<EditorPage> own;
    if (!ahead)
        ahead = (own = std::make_unique<EditorPage>()).get();
    m_View = new QWebEngineView(parent);
    m_View->installEventFilter(this);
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
    return (m_Loading && now - m_LoadStarted > kBusyMs) ||
           (m_ReadingClipboard && now - m_ReadStarted > kBusyMs) ||
           (!m_Waiting.empty() && now - m_Waiting.begin()->second.Since > kBusyMs);
}

void WebHtmlEditor::InTurn(std::function<void()> call, bool question) {
    // What the program does meanwhile goes before the keys held for a loading document; a
    // question is answered about the document as the user left it.
    m_Held.push_back(
        {std::move(call), m_KeysGiven - (question ? 0 : KeysHeldForLoad()), question, {}});
    RunHeld();
}

void WebHtmlEditor::RunHeld() {
    while (!m_Loading && !m_ReadingClipboard && !m_AwaitingKeys && !m_Held.empty()) {
        HeldCall& front = m_Held.front();
        if (!front.Call) {
            // Input goes on once the edits before it have reached the page.
            if (m_EditsUnanswered > 0)
                return;
            std::deque<HeldInput> input = std::move(front.Input);
            m_Held.pop_front();
            Replay(std::move(input));
            continue;
        }
        if (front.KeysBefore > m_KeysSeen)
            return AwaitKeys();
        std::function<void()> call = std::move(front.Call);
        m_Held.pop_front();
        call();
    }
}

quint64 WebHtmlEditor::KeysHeldForLoad() const {
    return std::count_if(m_HeldInput.begin(), m_HeldInput.end(), [](const HeldInput& held) {
        return held.Event->type() == QEvent::KeyPress;
    });
}

// Keys go to the page on a way of their own, which a script given after them may overtake: the
// page counts the keys it has seen, and is asked until it has seen those given before the
// call. A key the page goes on not seeing while it answers went nowhere.
void WebHtmlEditor::AwaitKeys() {
    if (!m_AwaitingKeys)
        m_KeysSeenAt = m_Clock.elapsed();
    m_AwaitingKeys = true;
    Call(QStringLiteral("window.keysSeen || 0"), [this](const std::optional<QVariant>& answer) {
        constexpr qint64 kKeyLostMs = 3000;
        constexpr int kAskAgainMs = 10;
        const quint64 seen = answer ? answer->toULongLong() : m_KeysGiven;
        if (seen > m_KeysSeen) {
            m_KeysSeen = seen;
            m_KeysSeenAt = m_Clock.elapsed();
        }
        const bool lost = m_Clock.elapsed() - m_KeysSeenAt > kKeyLostMs;
        if (m_Held.empty() || m_Held.front().KeysBefore <= m_KeysSeen || lost) {
            m_KeysSeen = lost ? m_KeysGiven : m_KeysSeen;
            m_AwaitingKeys = false;
            return RunHeld();
        }
        QTimer::singleShot(kAskAgainMs, this, &WebHtmlEditor::AwaitKeys);
    });
}

void WebHtmlEditor::Ask(const QString& script, Answer done) {
    SendEdits();
    InTurn([this, script, done = std::move(done)]() mutable { Call(script, std::move(done)); },
           true);
}

void WebHtmlEditor::Call(const QString& script, Answer done) {
    if (m_Gone) {
        if (done)
            done(std::nullopt);
        return;
    }
    const quint64 id = ++m_Calls;
    auto finish = [this, id, done = std::move(done),
                   alive = std::weak_ptr<bool>(m_Alive)](const std::optional<QVariant>& value) {
        // The answer, or the page's end, whichever comes first, is the only one taken.
        if (alive.expired() || m_Waiting.erase(id) == 0)
            return;
        if (done)
            done(value);
    };
    m_Waiting.emplace(id, Waiting{m_Clock.elapsed(), finish});
    // The answer is handed on from our own event loop, not from inside the page's task.
    m_View->page()->runJavaScript(
        script, QWebEngineScript::ApplicationWorld, [this, finish](const QVariant& value) {
            QMetaObject::invokeMethod(
                this, [finish, value] { finish(value); }, Qt::QueuedConnection);
        });
}

void WebHtmlEditor::ConnectPage(QWebEnginePage* page) {
    const QPointer<QWebEnginePage> from(page);
    const auto current = [this, from] {
        return from && m_View && from == m_View->page();
    };
    connect(
        page, &QWebEnginePage::loadFinished, this,
        [this, current](bool ok) {
            if (current())
                PageLoaded(ok);
        },
        Qt::QueuedConnection);
    connect(
        page, &QWebEnginePage::renderProcessTerminated, this,
        [this, current] {
            if (current())
                PageEnded();
        },
        Qt::QueuedConnection);
    if (auto* editorPage = qobject_cast<EditorWebPage*>(page))
        connect(editorPage, &EditorWebPage::PasteUnread, this, &HtmlEditor::PasteUnread);
}

// Every call waiting ends with nothing. Unless the page keeps ending, a new one takes the copy;
// the calls given from now on wait for it, and input given meanwhile goes to it.
void WebHtmlEditor::PageEnded() {
    ++m_PageRuns;
    const bool renew = m_FailedRenewals < 2;
    m_Gone = !renew;
    if (renew) {
        BeginLoad(std::exchange(m_LoadDone, {}));
        // The keys the ended page was given went with it.
        for (HeldCall& held : m_Held)
            held.KeysBefore = 0;
    }
    std::vector<std::function<void(const std::optional<QVariant>&)>> waiting;
    for (const auto& [id, call] : m_Waiting)
        waiting.push_back(call.Finish);
    for (const auto& finish : waiting)
        finish(std::nullopt);
    if (!renew) {
        if (m_Loading)
            EndLoad(false);
        return;
    }
    RenewPage();
}

// The copy, or, when a renewal with it has ended too, an empty document: the copy may be
// what ends the page.
void WebHtmlEditor::RenewPage() {
    const bool emptied = m_FailedRenewals++ > 0;
    const int lost = m_Copy->SecondsBehind();
    const QString html = emptied ? QString(EditorPage::EmptyDocument) : m_Copy->Html();
    m_Copy->Loaded(html);
    QWebEnginePage* ended = m_View->page();
    auto* page = new EditorWebPage(ended->profile(), m_View);
    ConnectPage(page);
    m_View->setPage(page);
    ended->deleteLater();
    StartLoad(html);
    if (emptied)
        Q_EMIT RenewedEmpty();
    else
        Q_EMIT Renewed(lost);
}

HtmlEditor::TextRead WebHtmlEditor::AgainIfRenewed(std::function<void(TextRead)> again,
                                                   TextRead done) {
    return [this, again = std::move(again), done = std::move(done),
            run = m_PageRuns](const std::optional<QString>& text) {
        if (!text && run != m_PageRuns && !m_Gone)
            return again(done);
        done(text);
    };
}

void WebHtmlEditor::ReadDocument(DocumentRead done) {
    Take(QString::fromLatin1(kReadDocument),
         AgainIfRenewed([this](TextRead read) { ReadDocument(std::move(read)); }, std::move(done)));
}

void WebHtmlEditor::ReadText(const QString& html, TextRead done) {
    Take(QString::fromLatin1(kRenderFunction) + u'(' + Give(html) + u')',
         AgainIfRenewed([this, html](TextRead read) { ReadText(html, std::move(read)); },
                        std::move(done)));
}

// The first call keeps the text in the page and answers with it when it is one piece, else with
// its length; the pieces follow, each a call of its own.
void WebHtmlEditor::Take(const QString& expression, TextRead done) {
    const quint64 id = ++m_Calls;
    Ask(QStringLiteral("(function (v) { if (typeof v !== 'string') return null;"
                       " if (v.length <= %1) return v;"
                       " (window.taken = window.taken || {})[%2] = v; return v.length; })(%3)")
            .arg(kPiece)
            .arg(id)
            .arg(expression),
        [this, id, done = std::move(done)](const std::optional<QVariant>& answer) {
            if (answer && answer->typeId() == QMetaType::QString)
                return done(answer->toString());
            const qsizetype length = answer ? qsizetype(answer->toDouble()) : 0;
            if (length <= kPiece)
                return done(std::nullopt);
            auto taken = std::make_shared<QString>();
            taken->reserve(length);
            TakeRest(id, length, taken, done);
        });
}

void WebHtmlEditor::TakeRest(quint64 id, qsizetype length, std::shared_ptr<QString> taken,
                             TextRead done) {
    const bool last = length - taken->size() <= kPiece;
    Ask(QStringLiteral("(function (t, at) { var v = t ? t[%1] : undefined;"
                       " if (typeof v !== 'string') return null; %2"
                       " return v.substr(at, %3); })(window.taken, %4)")
            .arg(id)
            .arg(last ? QStringLiteral("delete window.taken[%1];").arg(id) : QString())
            .arg(kPiece)
            .arg(taken->size()),
        [this, id, length, taken, last, done](const std::optional<QVariant>& piece) {
            if (!piece || piece->typeId() != QMetaType::QString) {
                Ask(QStringLiteral("window.taken && delete window.taken[%1]").arg(id));
                return done(std::nullopt);
            }
            taken->append(piece->toString());
            if (!last)
                return TakeRest(id, length, taken, done);
            if (taken->size() != length)
                return done(std::nullopt);
            done(std::move(*taken));
        });
}

QString WebHtmlEditor::Give(const QString& text, bool now) {
    return Give(Literals(text), now);
}

QStringList WebHtmlEditor::Literals(const QString& text) {
    QStringList literals;
    for (qsizetype at = 0; at < text.size() || literals.isEmpty(); at += kPiece)
        literals << Js(text.mid(at, kPiece));
    return literals;
}

QString WebHtmlEditor::Give(const QStringList& literals, bool now) {
    if (literals.size() == 1)
        return literals.front();
    const quint64 id = ++m_Calls;
    for (const QString& literal : literals) {
        const QString piece =
            QStringLiteral("((window.given = window.given || {})[%1] = window.given[%1] || [])"
                           ".push(%2); true")
                .arg(id)
                .arg(literal);
        if (now)
            Call(piece, {});
        else
            Ask(piece);
    }
    return QStringLiteral("(function (g) { var v = g[%1].join(''); delete g[%1]; return v; })"
                          "(window.given)")
        .arg(id);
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
    if (!m_Loading)
        QCoreApplication::instance()->installEventFilter(this);
    m_Loading = true;
    m_LoadStarted = m_Clock.elapsed();
    // The new document counts its keys afresh: those still held are all it will have been given.
    m_KeysSeen = 0;
    m_KeysGiven = KeysHeldForLoad();
    m_Presses->Presses = 0;
    m_LoadDone = std::move(done);
}

void WebHtmlEditor::PageLoaded(bool ok) {
    if (!m_Loading)
        return;
    if (!ok)
        return EndLoad(false);
    if (!m_LargeDocument.isEmpty())
        return WriteLargeDocument();
    StartEditing([this, run = m_PageRuns](bool editing) {
        if (m_Loading && run == m_PageRuns)
            EndLoad(editing);
    });
}

// The empty page on the page's base takes the large document, so its relative references
// resolve as a small document's do.
void WebHtmlEditor::WriteLargeDocument() {
    const QString html = std::exchange(m_LargeDocument, {});
    Call(QStringLiteral("(function (v) { document.open(); document.write(v); document.close();"
                        " return true; })(%1)")
             .arg(Give(html, true)),
         [this, run = m_PageRuns](const std::optional<QVariant>& written) {
             if (!m_Loading || run != m_PageRuns)
                 return;
             if (!written)
                 return EndLoad(false);
             StartEditing([this, run](bool editing) {
                 if (m_Loading && run == m_PageRuns)
                     EndLoad(editing);
             });
         });
}

void WebHtmlEditor::EndLoad(bool loaded) {
    m_Loading = false;
    if (loaded)
        m_FailedRenewals = 0;
    if (DocumentLoad done = std::exchange(m_LoadDone, {}))
        done(loaded);
    // A held load holds the calls after it again.
    RunHeld();
    if (!m_Loading)
        OpenToInput();
}

// Input held while the document loaded goes to the page once it has run the calls given before,
// so keys land after what the program put in, and in the order typed.
void WebHtmlEditor::OpenToInput() {
    SendEditsBeforeInput();
    m_Opening = true;
    m_AnnouncedHeld = false;
    Call(QStringLiteral("true"), [this](const std::optional<QVariant>&) {
        // What the window did on hearing of the held input (the default font on the first
        // key) goes to the page before the input does.
        if (m_AnnouncedHeld && !m_Loading)
            return OpenToInput();
        m_Opening = false;
        if (m_Loading)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        // After a command given meanwhile; questions wait for the input.
        if (OnlyQuestionsHeld())
            return Replay(std::exchange(m_HeldInput, {}));
        m_Held.push_back({{}, 0, false, std::exchange(m_HeldInput, {})});
        RunHeld();
    });
}

bool WebHtmlEditor::OnlyQuestionsHeld() const {
    return std::all_of(m_Held.begin(), m_Held.end(),
                       [](const HeldCall& held) { return held.Question; });
}

// A command given after keys held for a loading document goes after them; what the window does
// on hearing of those keys goes before.
void WebHtmlEditor::AfterKeysHeldForLoad() {
    if (!m_Announcing && !m_HeldInput.empty()) {
        SendEdits();
        m_Held.push_back({{}, 0, false, std::exchange(m_HeldInput, {})});
    }
}

void WebHtmlEditor::Edit(const QString& script) {
    AfterKeysHeldForLoad();
    if (m_Edits.isEmpty())
        QTimer::singleShot(0, this, &WebHtmlEditor::SendEdits);
    m_Edits << QStringLiteral("try { ") + script + QStringLiteral("; } catch (e) {}");
}

void WebHtmlEditor::SendEdits() {
    if (m_Edits.isEmpty())
        return;
    const QString script = std::exchange(m_Edits, {}).join(u'\n') + QStringLiteral("\ntrue");
    InTurn([this, script] { CallEdit(script); });
}

// Keys given meanwhile wait for the answer: they travel to the page on their own way and would
// overtake the edit, typing unbolded after Bold or before a paste.
void WebHtmlEditor::CallEdit(const QString& script) {
    ++m_EditsUnanswered;
    Call(script, [this](const std::optional<QVariant>&) {
        --m_EditsUnanswered;
        RunHeld();
    });
}

// The window's answer to held input goes before that input, also past questions that wait for
// it; not past a load, which would take the edits with the document it replaces.
void WebHtmlEditor::SendEditsBeforeInput() {
    if (m_Edits.isEmpty() || !OnlyQuestionsHeld() || m_Loading)
        return SendEdits();
    CallEdit(std::exchange(m_Edits, {}).join(u'\n') + QStringLiteral("\ntrue"));
}

void WebHtmlEditor::StartLoad(const QString& html) {
    const bool small = html.toUtf8().size() <= kSetHtmlLimit;
    m_LargeDocument = small ? QString() : html;
    m_View->page()->setHtml(small ? html : QStringLiteral("<html><body></body></html>"),
                            Qpx::PictureSource::PageBase());
}

// Design mode on, past any load that holds the other calls.
void WebHtmlEditor::StartEditing(DocumentLoad done) {
    Call(QString::fromLatin1(kStartEditing)
             .replace(QLatin1String("%PASTE_UNREAD%"), EditorWebPage::PasteUnreadLine),
         [this, done = std::move(done)](const std::optional<QVariant>& answer) {
             WatchInput();
             if (done)
                 done(answer.has_value());
         });
}

void WebHtmlEditor::SetBodyAttribute(const QString& name, const QString& value) {
    Edit(QStringLiteral("document.body && document.body.setAttribute(%1, %2); true")
             .arg(Js(name), Js(value)));
    m_Copy->Changed();
}

void WebHtmlEditor::RemoveBodyAttribute(const QString& name) {
    Edit(QStringLiteral("document.body && document.body.removeAttribute(%1); true").arg(Js(name)));
    m_Copy->Changed();
}

void WebHtmlEditor::SetBodyStyle(const QString& property, const QString& value) {
    Edit(QStringLiteral("document.body && document.body.style.setProperty(%1, %2); true")
             .arg(Js(property), Js(value)));
    m_Copy->Changed();
}

bool WebHtmlEditor::Exec(const QString& name, const QString& value, bool changes) {
    // A value of null would be taken as the text "null".
    Edit(QString::fromLatin1(kEnsureCaret) +
         QStringLiteral("document.execCommand(%1, false, %2)").arg(Js(name), Js(value)));
    if (changes)
        Q_EMIT DocumentChanged();
    return true;
}

bool WebHtmlEditor::SetFontName(const QString& name) {
    Edit(QString::fromLatin1(kEnsureCaret) + QString::fromLatin1(kFontName) + u'(' + Js(name) +
         u')');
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
    const quint64 id = ++m_Calls;
    // The page notes the answer with the insert; a question after it takes the note.
    Edit(QString::fromLatin1(kEnsureCaret) +
         QStringLiteral("(window.inserted = window.inserted || {})[%1] = %2(function () {"
                        " document.execCommand('insertHTML', false, %3); })")
             .arg(id)
             .arg(QString::fromLatin1(kChanges), Js(html)));
    Q_EMIT DocumentChanged();
    Ask(QStringLiteral("(function (n) { var changed = !!n && n[%1] === true;"
                       " if (n) delete n[%1]; return changed; })(window.inserted)")
            .arg(id),
        [done = std::move(done)](const std::optional<QVariant>& changed) {
            done(changed && changed->toBool());
        });
}

void WebHtmlEditor::KeepSelection() {
    Edit(QString::fromLatin1(kLineUnits) + QStringLiteral("var keptSelection = ") +
         QString::fromLatin1(kReadSelection) + QStringLiteral("; true"));
}

void WebHtmlEditor::RestoreSelection() {
    Edit(QString::fromLatin1(kLineUnits) +
         QStringLiteral("typeof keptSelection !== 'undefined' && ") +
         QString::fromLatin1(kSelectRange) +
         QStringLiteral("(keptSelection[0], Math.max(keptSelection[0], keptSelection[1]))"));
}

void WebHtmlEditor::CaretToStart() {
    Edit(QStringLiteral("document.body && window.getSelection().collapse(document.body, 0)"));
}

// The page's own editing commands, as its keys give them: Edit > Paste pastes as Ctrl+V does.
bool WebHtmlEditor::TriggerPageAction(int action) {
    SendEdits();
    InTurn([this, action] {
        m_View->page()->triggerAction(static_cast<QWebEnginePage::WebAction>(action));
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
        return TriggerPageAction(QWebEnginePage::Copy);
    case HtmlCommand::Cut:
        Q_EMIT DocumentChanged();
        return TriggerPageAction(QWebEnginePage::Cut);
    case HtmlCommand::Paste:
        // In turn with our other calls, so a read given after it finds the text.
        if (ClipboardTextReader::Applies())
            PasteInTurn(false);
        else
            Edit(QString::fromLatin1(kEnsureCaret) + QString::fromLatin1(kPaste));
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
        Edit(QStringLiteral("window.find(%1, false, false, true)").arg(Js(text)));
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

void WebHtmlEditor::Print(std::shared_ptr<QPrinter> printer, Printed done) {
    SendEdits();
    InTurn(
        [this, printer = std::move(printer), done = std::move(done)]() mutable {
            auto answer = std::make_shared<Printed>(std::move(done));
            auto connection = std::make_shared<QMetaObject::Connection>();
            // The printer stays until the page has finished with it, also after a time-out.
            *connection = connect(m_View, &QWebEngineView::printFinished, this,
                                  [printer, answer, connection](bool ok) {
                                      disconnect(*connection);
                                      if (*answer)
                                          std::exchange(*answer, {})(ok);
                                  });
            QTimer::singleShot(kPrintTimeoutMs, this, [answer] {
                if (*answer)
                    std::exchange(*answer, {})(false);
            });
            m_View->print(printer.get());
        },
        true);
}

void WebHtmlEditor::Focus() {
    m_View->activateWindow();
    m_View->setFocus();
    Ask(QStringLiteral("window.focus(); true"));
}

// The view's input arrives at a child that WebEngine makes once a page shows; watch it.
void WebHtmlEditor::WatchInput() {
    QWidget* input = m_View->focusProxy();
    if (!input || input == m_Input)
        return;
    if (m_Input)
        m_Input->removeEventFilter(m_Presses);
    m_Input = input;
    input->setMouseTracking(true);
    input->installEventFilter(this);
    // Installed last, so it sees each press before the editor's own filter.
    input->installEventFilter(m_Presses);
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
        // Alt with a letter is a command key of the window (a menu), not typing.
        return !key.text().isEmpty() && key.text().at(0).isPrint() &&
               !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
}

bool WebHtmlEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_View) {
        if (TakeDrop(*event))
            return true;
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Show) {
            // Now, so keys given at once are seen, and again once the child is set up.
            WatchInput();
            QTimer::singleShot(0, this, &WebHtmlEditor::WatchInput);
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_View || !m_View->isAncestorOf(widget))
        return false; // the program's other input, seen while a document loads
    if (watched == m_Input && TakeDrop(*event))
        return true;
    // The window learns of input as it is given, not when a held piece reaches the page: a
    // click into the body makes the body the target of the window's own commands at once.
    const bool held = TakePaste(watched, *event) || HoldInput(watched, *event);
    if (watched == m_Input && !m_Replaying) {
        if (event->type() == QEvent::KeyPress)
            ++m_KeysGiven;
        m_AnnouncedHeld = m_AnnouncedHeld || held;
        const QScopedValueRollback<bool> announcing(m_Announcing, true);
        Announce(*event);
    }
    return held;
}

bool WebHtmlEditor::LoadHoldsInput() const {
    return m_Loading || m_Opening || !m_HeldInput.empty();
}

bool WebHtmlEditor::HoldInput(QObject* watched, QEvent& event) {
    const bool loading = LoadHoldsInput();
    if (m_Replaying || (!loading && m_Edits.isEmpty() && m_EditsUnanswered == 0 && m_Held.empty() &&
                        !m_ReadingClipboard))
        return false;
    switch (event.type()) {
    case QEvent::ShortcutOverride:
        // Held too, and handed on just before its key: the page takes an editing command from
        // this check for the next key it is given, and a held Ctrl+V checked at once but handed
        // on later pasted twice. An editing key is the page's, not a shortcut's.
        event.setAccepted(Edits(static_cast<const QKeyEvent&>(event)));
        break;
    // A click reaches the page as it is: handed on later it would land on what the page
    // shows by then, such as text pasted meanwhile.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        break;
    default:
        return false;
    }
    HeldInput held{watched, std::unique_ptr<QEvent>(event.clone())};
    if (loading) {
        m_HeldInput.push_back(std::move(held));
        return true;
    }
    // After the edits given before it, in turn with the program's calls.
    SendEdits();
    if (m_Held.empty() || m_Held.back().Call)
        m_Held.push_back({{}, 0, false, {}});
    m_Held.back().Input.push_back(std::move(held));
    return true;
}

// Whether a held shortcut check comes just before the key press it was made for; one whose
// key a shortcut of the window took goes nowhere.
static bool ChecksNext(const QEvent& check, const QEvent* next) {
    if (!next || next->type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(check);
    const auto& press = static_cast<const QKeyEvent&>(*next);
    return key.key() == press.key() && key.modifiers() == press.modifiers();
}

void WebHtmlEditor::Replay(std::deque<HeldInput> held) {
    const QScopedValueRollback<bool> replaying(m_Replaying, true);
    while (!held.empty()) {
        const HeldInput next = std::move(held.front());
        held.pop_front();
        const QEvent& event = *next.Event;
        if (event.type() == QEvent::ShortcutOverride &&
            !ChecksNext(event, held.empty() ? nullptr : held.front().Event.get()))
            continue;
        // The page may have shown the new document in an input widget of its own.
        QObject* target = next.Target ? next.Target.data() : m_View->focusProxy();
        if (target)
            QCoreApplication::sendEvent(target, next.Event.get());
        // The input after a paste read from the clipboard waits until the paste has landed.
        if (std::exchange(m_PasteTaken, false)) {
            if (!held.empty())
                m_Held.push_front({{}, 0, false, std::move(held)});
            return;
        }
    }
}

// Ctrl+V with another program's text on the clipboard: the page's own paste would wait on the
// window's thread while the text crosses, so it is read off that thread and handed to the page.
// A paste held for a loading document is taken as it is replayed.
bool WebHtmlEditor::TakePaste(QObject* watched, QEvent& event) {
    if (watched != m_Input ||
        (event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress))
        return false;
    const bool loading = LoadHoldsInput();
    if (!static_cast<const QKeyEvent&>(event).matches(QKeySequence::Paste) ||
        (loading && !m_Replaying) || !ClipboardTextReader::Applies())
        return false;
    // The key is the editor's, not a shortcut of the window.
    event.accept();
    if (event.type() == QEvent::ShortcutOverride)
        return true;
    if (m_Replaying) {
        m_PasteTaken = true;
        ReadClipboard(true, m_Presses->Presses);
    } else {
        PasteInTurn(true);
    }
    return true;
}

namespace {

// The files a drag carries, when it carries files of this machine only.
QStringList LocalFiles(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

// What another program drags in: its HTML is cleaned as a paste's is, files would go in as
// nothing. A drag within the page stays the page's own.
bool WebHtmlEditor::TakeDrop(QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto& drop = static_cast<QDropEvent&>(event);
    const QStringList files = LocalFiles(drop.mimeData());
    const bool html =
        files.isEmpty() && !drop.source() && drop.mimeData() && drop.mimeData()->hasHtml();
    if (files.isEmpty() && !html)
        return false;
    // Taken here, so the drop comes and the user hears what became of it.
    if (type != QEvent::Drop || html) {
        drop.setDropAction(Qt::CopyAction);
        drop.accept();
        if (type == QEvent::Drop)
            InsertDroppedHtml(drop.mimeData()->html(), drop.position());
        return true;
    }
    TakeFileDrop(drop, files);
    return true;
}

// Pictures go in where they are dropped, as Insert > Picture puts them; the sender's own judge
// of what a picture is decides, so what goes in also goes out inline. Other files are refused
// and named.
void WebHtmlEditor::TakeFileDrop(QDropEvent& drop, const QStringList& files) {
    QStringList pictures, refused;
    for (const QString& file : files)
        (Qpx::InlineMedia::OfFile(file) == Qpx::InlineMedia::Kind::Picture ? pictures : refused)
            << file;
    if (pictures.isEmpty()) {
        drop.setDropAction(Qt::IgnoreAction);
        drop.ignore();
    } else {
        drop.setDropAction(Qt::CopyAction);
        drop.accept();
        InsertPictures(pictures, drop.position());
    }
    // Told once the drag has ended: a box inside it would keep the other program waiting.
    if (!refused.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, refused] { Q_EMIT DropRefused(refused); }, Qt::QueuedConnection);
}

// The caret at a point of the view, for what is dropped there.
QString WebHtmlEditor::CaretAt(QPointF at) const {
    const qreal zoom = m_View->zoomFactor() > 0 ? m_View->zoomFactor() : 1;
    return QStringLiteral("(function (x, y) {"
                          " var r = document.caretRangeFromPoint(x, y);"
                          " if (!r) return;"
                          " var s = window.getSelection();"
                          " s.removeAllRanges(); s.addRange(r); })(%1, %2);\n")
               .arg(at.x() / zoom)
               .arg(at.y() / zoom) +
           QString::fromLatin1(kEnsureCaret);
}

void WebHtmlEditor::InsertPictures(const QStringList& files, QPointF at) {
    QString script = CaretAt(at);
    for (const QString& file : files)
        script += QStringLiteral("document.execCommand('insertImage', false, %1);\n")
                      .arg(Js(Qpx::PictureSource::ReferenceTo(file)));
    Edit(script);
    Q_EMIT DocumentChanged();
}

void WebHtmlEditor::InsertDroppedHtml(const QString& html, QPointF at) {
    const QString given = Give(html);
    Edit(CaretAt(at) +
         QStringLiteral("window.insertPasted(window.cleanPastedHtml(%1))").arg(given));
    Q_EMIT DocumentChanged();
}

void WebHtmlEditor::PasteInTurn(bool byKey) {
    AfterKeysHeldForLoad();
    SendEdits();
    InTurn([this, byKey, clicks = m_Presses->Presses] { ReadClipboard(byKey, clicks); });
}

// What the clipboard holds is read now, while calls and input given later wait for the paste.
// Clicks are not held: one given meanwhile moves the caret, and the page keeps where it was.
void WebHtmlEditor::ReadClipboard(bool byKey, quint64 clicksBefore) {
    m_ReadingClipboard = true;
    m_ReadStarted = m_Clock.elapsed();
    QThreadPool::globalInstance()->start([this, byKey, clicksBefore, stop = m_StopReading,
                                          alive = std::weak_ptr<bool>(m_Alive)] {
        const ClipboardTextReader::Result result = ClipboardTextReader::Read(*stop);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, byKey, clicksBefore, alive, what = result.What, text = Literals(result.Text)] {
                if (!alive.expired())
                    PasteRead(what, text, byKey, clicksBefore);
            },
            Qt::QueuedConnection);
    });
}

// Text goes in as the page pastes plain text; a clipboard with more than text goes to the
// page's own paste, whose paste event takes HTML in cleaned. The page counts the key that asked for
// the paste as it takes the paste.
void WebHtmlEditor::PasteRead(ClipboardTextReader::Outcome what, const QStringList& text,
                              bool byKey, quint64 clicksBefore) {
    using Outcome = ClipboardTextReader::Outcome;
    m_ReadingClipboard = false;
    QString script = byKey ? QStringLiteral("window.keysSeen++;\n") : QString();
    const QString atMark =
        QString::fromLatin1(kEnsureCaret) +
        QStringLiteral("window.atPasteMark(%1, function () { %2; });\n").arg(clicksBefore);
    switch (what) {
    case Outcome::Text:
        script += atMark.arg(
            QStringLiteral("window.insertPasted(window.plainPasteHtml(%1))").arg(Give(text, true)));
        break;
    case Outcome::Rich:
    case Outcome::Unavailable:
        script += atMark.arg(QString::fromLatin1(kPaste));
        break;
    case Outcome::Unread:
        Q_EMIT PasteUnread();
        break;
    case Outcome::Nothing:
        break;
    }
    CallEdit(script + QStringLiteral("true"));
    RunHeld();
}

void WebHtmlEditor::Announce(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonRelease:
        Q_EMIT Clicked();
        break;
    case QEvent::MouseMove:
        Q_EMIT MouseMoved();
        break;
    case QEvent::KeyPress: {
        Q_EMIT KeyPressed();
        if (Edits(static_cast<const QKeyEvent&>(event)))
            Q_EMIT DocumentChanged();
        break;
    }
    case QEvent::Drop:
        Q_EMIT DocumentChanged();
        break;
    default:
        break;
    }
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
