// What another program gives the body: its clipboard's paste and what it drags in.
#include "app/editor/WebHtmlEditor.h"

#include "app/editor/EditorScripts.h"
#include "app/editor/PageBridge.h"
#include "app/editor/PressCounter.h"

#include "smtp/InlineMedia.h"
#include "smtp/PictureSource.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QThreadPool>
#include <QWebEngineView>

#include <utility>

namespace Tavrel {

// Ctrl+V with another program's text on the clipboard: the page's own paste would wait on the
// window's thread while the text crosses, so it is read off that thread and handed to the page.
// A paste held for a loading document is taken as it is replayed.
bool WebHtmlEditor::TakePaste(QObject* watched, QEvent& event) {
    if (watched != m_Input ||
        (event.type() != QEvent::ShortcutOverride && event.type() != QEvent::KeyPress))
        return false;
    const bool loading = LoadHoldsInput();
    if (!static_cast<const QKeyEvent&>(event).matches(QKeySequence::Paste) ||
        (loading && !m_Order.Replaying()) || !ClipboardTextReader::Applies())
        return false;
    // The key is the editor's, not a shortcut of the window.
    event.accept();
    if (event.type() == QEvent::ShortcutOverride)
        return true;
    if (m_Order.Replaying()) {
        m_Order.PasteTaken();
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
           Script("ensureCaret");
}

void WebHtmlEditor::InsertPictures(const QStringList& files, QPointF at) {
    QString script = CaretAt(at);
    for (const QString& file : files)
        script += QStringLiteral("document.execCommand('insertImage', false, %1);\n")
                      .arg(JsLiteral(Qpx::PictureSource::ReferenceTo(file)));
    Edit(script);
    Q_EMIT DocumentChanged();
}

void WebHtmlEditor::InsertDroppedHtml(const QString& html, QPointF at) {
    const QString given = m_Bridge->Give(html);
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
    m_Order.ReadClipboard();
    m_ReadStarted = m_Clock.elapsed();
    QThreadPool::globalInstance()->start([this, byKey, clicksBefore, run = m_PageRuns,
                                          stop = m_StopReading,
                                          alive = std::weak_ptr<bool>(m_Alive)] {
        const ClipboardTextReader::Result result = ClipboardTextReader::Read(*stop);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, byKey, clicksBefore, run, alive, what = result.What,
             text = PageBridge::Literals(result.Text)] {
                if (!alive.expired())
                    PasteRead(what, text, byKey, clicksBefore, run);
            },
            Qt::QueuedConnection);
    });
}

// A page that ended while the clipboard was read took the key that asked for the paste and the
// clicks before it along: the paste goes to the renewed document once it has loaded, at the
// caret the user put there, else at its end.
void WebHtmlEditor::PasteRead(ClipboardTextReader::Outcome what, const QStringList& text,
                              bool byKey, quint64 clicksBefore, quint64 run) {
    m_Order.ClipboardRead();
    if (what == ClipboardTextReader::Outcome::Unread)
        Q_EMIT PasteUnread();
    const bool renewed = run != m_PageRuns;
    auto land = [this, what, text, byKey = byKey && !renewed,
                 mark = renewed ? std::nullopt : std::optional(clicksBefore)] {
        CallEdit(PasteScript(what, text, byKey, mark));
    };
    // Only a renewal begins a load while a paste waits for the clipboard; the calls held after
    // the paste stay after it.
    if (Loading())
        return m_Held.push_front({std::move(land), 0, false, {}});
    land();
    RunHeld();
}

// Text goes in as the page pastes plain text; a clipboard with more than text goes to the
// page's own paste, whose paste event takes HTML in cleaned. The page counts the key that asked
// for the paste as it takes the paste.
QString WebHtmlEditor::PasteScript(ClipboardTextReader::Outcome what, const QStringList& text,
                                   bool byKey, std::optional<quint64> clicksBefore) {
    using Outcome = ClipboardTextReader::Outcome;
    QString script = byKey ? QStringLiteral("window.keysSeen++;\n") : QString();
    const QString at = clicksBefore
                           ? Script("ensureCaret") +
                                 QStringLiteral("window.atPasteMark(%1, function () { %2; });\n")
                                     .arg(*clicksBefore)
                           : Script("caretAtEnd") + QStringLiteral("(function () { %1; })();\n");
    switch (what) {
    case Outcome::Text:
        script += at.arg(QStringLiteral("window.insertPasted(window.plainPasteHtml(%1))")
                             .arg(m_Bridge->Give(text, true)));
        break;
    case Outcome::Rich:
    case Outcome::Unavailable:
        script += at.arg(Script("paste"));
        break;
    case Outcome::Unread:
    case Outcome::Nothing:
        break;
    }
    return script + QStringLiteral("true");
}

} // namespace Tavrel
