#pragma once

#include "app/editor/ClipboardTextReader.h"
#include "app/editor/DocumentCopy.h"
#include "app/editor/HtmlEditor.h"
#include "app/editor/InputOrder.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <deque>
#include <vector>

#include <functional>
#include <memory>
#include <optional>

class QDropEvent;
class QKeyEvent;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace Tavrel {

class EditorPage;
class PageBridge;
class PressCounter;

// The rich body's editor on Qt WebEngine: a page in design mode, driven by execCommand. The page
// edits by itself (typing, pasting, undo, drag and drop); the window only learns that the
// document changed. Page scripts are off; our calls go over the page bridge (PageBridge) in
// their own script world, in the order given (InputOrder), and nothing waits for the page: an
// answer comes back when the page gives it, however busy it is. The document is read back
// whole, doctype and comments before <html> included, in pieces, and printed on a page of its
// own (DocumentPrint). A page whose render process ends is made anew with the window's recent
// copy of the document; the calls given meanwhile wait for it.
class WebHtmlEditor : public HtmlEditor {
    Q_OBJECT

public:
    // The page comes from ahead when given (which keeps nothing), else is made here.
    explicit WebHtmlEditor(QWidget* parent = nullptr, EditorPage* ahead = nullptr);
    ~WebHtmlEditor() override;

    QWebEngineView* View() const;
    // The window's recent copy of the document, which a renewed page takes.
    const DocumentCopy& Copy() const { return *m_Copy; }
    // An editor whose view fills host.
    static HtmlEditor* InHost(QWidget* host);
    static HtmlEditor* InHostOnPage(QWidget* host, EditorPage* ahead);
    // Readies the window of host, before it shows, for an editor made in host later: on X the
    // view composes its window with OpenGL, and a shown window turned to that is made anew,
    // which loses the input on its way to the old one.
    static void PrepareWindow(QWidget* host);

    bool ExecCommand(int command, int option = 0, const QVariant& argument = {}) override;
    void ReadDocument(DocumentRead done) override;
    void LoadDocument(const QString& html, DocumentLoad done) override;
    void ReadText(const QString& html, TextRead done) override;
    void ReadDocumentText(DocumentTextRead done) override;
    void ReadDocumentTextGiven(DocumentTextRead done) override;
    void SetBodyAttribute(const QString& name, const QString& value) override;
    void RemoveBodyAttribute(const QString& name) override;
    void SetBodyStyle(const QString& property, const QString& value) override;
    void InsertText(const QString& text) override;
    void InsertHtml(const QString& html) override;
    void TryInsertHtml(const QString& html, Inserted done) override;
    void KeepSelection() override;
    void RestoreSelection() override;
    void CaretToStart() override;
    void Print(std::shared_ptr<QPrinter> printer, Printed done) override;
    void Focus() override;
    void Resume(std::vector<std::unique_ptr<QEvent>> typed) override;
    bool Busy() const override;
    bool Gone() const override;
    bool AnsweredWithin(qint64 ms) const override;

    // "#rrggbb" of a colour reference 0x00BBGGRR.
    static QString HtmlColor(quint32 colorReference);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Answer = std::function<void(const std::optional<QVariant>& value)>;

    static bool Edits(const QKeyEvent& key);
    // Runs call now, or after the document that loads, in the order given, once the page has
    // seen the keys given before it (a question: also those held for the loading document).
    void InTurn(std::function<void()> call, bool question = false);
    void RunHeld();
    quint64 KeysHeldForLoad() const;
    void AwaitKeys();
    // One script in our own world, in turn, after the changes given before it: done gets its
    // answer, or nothing once the page is gone.
    // holdsInput: the input given after it waits for the answer, as that of a command does.
    void Ask(const QString& script, Answer done = {}, bool holdsInput = false);
    void ReadDocumentText(DocumentTextRead done, bool holdsInput);
    // The window's copy of the document, with the selection of the same moment.
    void ReadCopy(std::function<void(const std::optional<DocumentCopy::Taken>&)> done);
    // The page's signals reach the editor while it is the view's page.
    void ConnectPage(QWebEnginePage* page);
    // The render process ended: a new page takes the document's copy, and the calls given
    // meanwhile wait for it as for any load.
    void PageEnded();
    void RenewPage();
    void FocusMoved(QWidget* now);
    // done, or after a renewal that cut the read short, again once the page is back; a read of
    // the document given before the page came back empty answers nothing.
    TextRead AgainIfRenewed(std::function<void(TextRead)> again, TextRead done,
                            bool ofDocument = false);
    void BeginLoad(DocumentLoad done);
    void PageLoaded(bool ok);
    void EndLoad(bool loaded);
    void WriteLargeDocument();
    // Loads the HTML into the page; PageLoaded follows the page's load signal.
    void StartLoad(const QString& html);
    void StartEditing(DocumentLoad done);
    // changes: whether the command edits the document (select all does not).
    bool Exec(const QString& name, const QString& value = QString(), bool changes = true);
    bool SetFontName(const QString& name);
    // The page's own copy or cut of the selection, in turn with the edits before it.
    bool CopySelection(bool cut);
    void ChooseFont();
    void ApplyFont(const QVariantList& state);
    void WatchInput();
    // The editor's signals for a piece of input; the input goes on to the page.
    void Announce(const QEvent& event);
    // Keys given while a new document loads reach it once it shows, as there is no document to
    // take them meanwhile; keys given after an edit of the window, once the page has it.
    bool HoldInput(QObject* watched, QEvent& event);
    // Input given to the view while the page has no input of its own: it goes to the page's
    // input once the document shows.
    void HoldForLoad(std::unique_ptr<QEvent> event);
    // A new document loads, or input held for it still waits.
    bool LoadHoldsInput() const;
    bool Loading() const { return m_Order.Now() == InputOrder::Document::Loading; }
    void OpenToInput();
    struct HeldInput {
        QPointer<QObject> Target;
        std::unique_ptr<QEvent> Event;
    };
    void Replay(std::deque<HeldInput> held);
    bool TakePaste(QObject* watched, QEvent& event);
    bool TakeDrop(QEvent& event);
    void TakeFileDrop(QDropEvent& drop, const QStringList& files);
    QString CaretAt(QPointF at) const;
    void InsertPictures(const QStringList& files, QPointF at);
    void InsertDroppedHtml(const QString& html, QPointF at);
    // A paste of another program's clipboard, in turn with the calls; byKey: asked by Ctrl+V.
    // It lands where the selection was after the clicks given before it (clicksBefore).
    void PasteInTurn(bool byKey);
    void ReadClipboard(bool byKey, quint64 clicksBefore);
    void PasteRead(ClipboardTextReader::Outcome what, const QStringList& text, bool byKey,
                   quint64 clicksBefore, quint64 run);
    // The paste's edit; it lands at the selection after the first clicksBefore clicks, or,
    // without, at the caret or the end.
    QString PasteScript(ClipboardTextReader::Outcome what, const QStringList& text, bool byKey,
                        std::optional<quint64> clicksBefore);
    // A script that changes the document or the selection. The changes given in one turn of
    // the event loop reach the page as one script, so no key falls between them.
    void Edit(const QString& script);
    void AfterKeysHeldForLoad();
    void SendEdits();
    void SendEditsBeforeInput();
    void CallEdit(const QString& script);
    bool OnlyQuestionsHeld() const;

    QPointer<QWebEngineView> m_View;
    QPointer<QWidget> m_Input;
    // A document too large to load at once, written into the page once its empty page shows.
    QString m_LargeDocument;
    QElapsedTimer m_Clock;
    PageBridge* m_Bridge;
    // When held calls and input may go on to the page.
    InputOrder m_Order;
    // When the load and the clipboard read began.
    qint64 m_LoadStarted = 0;
    qint64 m_ReadStarted = 0;
    DocumentLoad m_LoadDone;
    // A call, with the keys the page must have seen before it; or input, without a call.
    struct HeldCall {
        std::function<void()> Call;
        quint64 KeysBefore;
        bool Question;
        std::deque<HeldInput> Input;
    };
    std::deque<HeldCall> m_Held;
    // Keys given to the document, held ones too, and the most the page has said it has seen.
    quint64 m_KeysGiven = 0;
    quint64 m_KeysSeen = 0;
    // Presses given to the document's input, each counted once; the page counts them too.
    PressCounter* m_Presses;
    qint64 m_KeysSeenAt = 0;
    QStringList m_Edits;
    int m_EditsUnanswered = 0;
    int m_QuestionsUnanswered = 0;
    // Input given while a document loads.
    std::deque<HeldInput> m_HeldInput;
    ClipboardTextReader::Stop m_StopReading = std::make_shared<std::atomic_bool>(false);
    DocumentCopy* m_Copy;
    // Render processes ended so far; the answers of an ended one go nowhere.
    quint64 m_PageRuns = 0;
    // The last page run that began with an empty document in place of the copy.
    quint64 m_EmptiedRun = 0;
    // Renewals in a row that ended before their document loaded.
    int m_FailedRenewals = 0;
    // The body's input had the keyboard, last the window knew; and the renewed page takes it
    // back once loaded, as the ended page's input took the focus with it.
    bool m_InputFocused = false;
    bool m_FocusBack = false;
    // While a renewal swaps the page: the focus Qt moves off the ended page's input is not the
    // user's.
    bool m_Swapping = false;
    // The selection of the window's copy, set in the renewed page before it takes input.
    std::optional<DocumentCopy::Selection> m_CaretBack;
    // Gone with the editor: a late answer then reaches no one.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Tavrel
