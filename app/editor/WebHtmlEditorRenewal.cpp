// The page's renewal: a page whose render process ended is made anew with the document's copy.
#include "app/editor/WebHtmlEditor.h"

#include "app/editor/DocumentCopy.h"
#include "app/editor/EditorPage.h"
#include "app/editor/EditorWebPage.h"
#include "app/editor/PageBridge.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <utility>

namespace Tavrel {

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
    if (renew) {
        BeginLoad(std::exchange(m_LoadDone, {}));
        // The keys the ended page was given went with it.
        for (HeldCall& held : m_Held)
            held.KeysBefore = 0;
    }
    m_Bridge->PageEnded(!renew);
    if (!renew) {
        if (Loading())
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
    if (emptied)
        m_EmptiedRun = m_PageRuns;
    m_CaretBack = emptied ? std::nullopt : m_Copy->Caret();
    m_Copy->Loaded(html, m_CaretBack);
    m_FocusBack = m_InputFocused;
    QWebEnginePage* ended = m_View->page();
    auto* page = new EditorWebPage(ended->profile(), m_View);
    ConnectPage(page);
    {
        const QScopedValueRollback<bool> swapping(m_Swapping, true);
        m_View->setPage(page);
        // The keys typed meanwhile wait for the new page, with the view.
        if (m_FocusBack)
            m_View->setFocus(Qt::OtherFocusReason);
    }
    ended->deleteLater();
    StartLoad(html);
    if (emptied)
        Q_EMIT RenewedEmpty();
    else
        Q_EMIT Renewed(lost);
}

// Focus that went nowhere, as with an ended page's input, or to a box over the window, leaves
// the body its claim; a widget of the window the user went to takes it.
void WebHtmlEditor::FocusMoved(QWidget* now) {
    if (m_Swapping || !now || !m_View || now->window() != m_View->window())
        return;
    m_InputFocused = now == m_View || m_View->isAncestorOf(now);
    if (!m_InputFocused)
        m_FocusBack = false;
}

// The box over the window had the keyboard: the body takes it back, and what was typed into the
// box, as if typed into the body; held while the renewed page loads.
void WebHtmlEditor::Resume(std::vector<std::unique_ptr<QEvent>> typed) {
    if (!m_View || (!m_InputFocused && !m_FocusBack && typed.empty()))
        return;
    m_View->setFocus(Qt::OtherFocusReason);
    for (std::unique_ptr<QEvent>& event : typed) {
        if (QWidget* input = m_View->focusProxy(); input && !LoadHoldsInput()) {
            QCoreApplication::sendEvent(input, event.get());
            continue;
        }
        HoldForLoad(std::move(event));
    }
}

HtmlEditor::TextRead WebHtmlEditor::AgainIfRenewed(std::function<void(TextRead)> again,
                                                   TextRead done, bool ofDocument) {
    return [this, again = std::move(again), done = std::move(done), ofDocument,
            run = m_PageRuns](const std::optional<QString>& text) {
        // The document the read was given for is gone: an empty one is no answer to it.
        if (ofDocument && m_EmptiedRun > run)
            return done(std::nullopt);
        if (!text && run != m_PageRuns && !Gone())
            return again(done);
        done(text);
    };
}

} // namespace Tavrel
