#pragma once

#include "app/editor/HtmlEditor.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QVariantList>

#include <deque>
#include <map>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QTemporaryFile;
class QWebEngineView;
class QWidget;

namespace Tavrel {

class EditorPage;

// The rich body's editor on Qt WebEngine: a page in design mode, driven by execCommand. Page
// scripts are off; our calls run in their own script world, in the order given, and nothing
// waits for the page: an answer comes back later, or nothing after a time-out. The document is
// read back whole, doctype and comments before <html> included.
class WebHtmlEditor : public HtmlEditor {
    Q_OBJECT

public:
    // The page comes from ahead when given (which keeps nothing), else is made here.
    explicit WebHtmlEditor(QWidget* parent = nullptr, EditorPage* ahead = nullptr);
    ~WebHtmlEditor() override;

    QWebEngineView* View() const;
    // An editor whose view fills host.
    static HtmlEditor* InHost(QWidget* host);
    static HtmlEditor* InHostOnPage(QWidget* host, EditorPage* ahead);

    bool ExecCommand(int command, int option = 0, const QVariant& argument = {}) override;
    void ReadDocument(DocumentRead done) override;
    void LoadDocument(const QString& html, DocumentLoad done) override;
    void ReadText(const QString& html, TextRead done) override;
    void SetBodyAttribute(const QString& name, const QString& value) override;
    void RemoveBodyAttribute(const QString& name) override;
    void SetBodyStyle(const QString& property, const QString& value) override;
    void InsertText(const QString& text) override;
    void InsertHtml(const QString& html) override;
    void KeepSelection() override;
    void RestoreSelection() override;
    void Print(std::shared_ptr<QPrinter> printer, Printed done) override;
    void Focus() override;
    bool Busy() const override;

    // "#rrggbb" of a colour reference 0x00BBGGRR.
    static QString HtmlColor(quint32 colorReference);
    // How long the page has to answer one call (30 s); tests shorten it.
    static void AnswerTimeout(int milliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Answer = std::function<void(const std::optional<QVariant>& value)>;

    static bool Edits(const QKeyEvent& key);
    // Runs call now, or after the document that loads, in the order given.
    void InTurn(std::function<void()> call);
    // One script in our own world, in turn: done gets its answer, or nothing once the time-out
    // has passed first.
    void Ask(const QString& script, Answer done = {});
    void AskString(const QString& script, TextRead done);
    // The same at once, past a load under way.
    void Call(const QString& script, Answer done);
    void BeginLoad(DocumentLoad done);
    void PageLoaded(bool ok);
    void EndLoad(bool loaded);
    // Loads the HTML into the page; PageLoaded follows the page's load signal.
    void StartLoad(const QString& html);
    void StartEditing(DocumentLoad done);
    // changes: whether the command edits the document (select all does not).
    bool Exec(const QString& name, const QString& value = QString(), bool changes = true);
    bool SetFontName(const QString& name);
    bool TriggerPageAction(int action);
    bool Paste();
    void ChooseFont();
    void ApplyFont(const QVariantList& state);
    void WatchInput();
    bool HoldInput(QObject* watched, QEvent* event);
    bool HoldAnswered(QObject* watched, QEvent* event);
    static bool Holds(const QEvent& event);
    static bool IsModifier(const QEvent& event);
    // The editor's signals for a piece of input; true when the input was taken here.
    bool Announce(const QEvent& event);
    // A script that changes the document or the selection; input waits until it is done.
    void Edit(const QString& script);
    void EditDone();

    QPointer<QWebEngineView> m_View;
    QPointer<QWidget> m_Input;
    std::unique_ptr<QTemporaryFile> m_LargeDocument;
    QElapsedTimer m_Clock;
    // Calls waiting for their answer, by number, with the time each was given.
    std::map<quint64, qint64> m_Waiting;
    quint64 m_Calls = 0;
    // A document loading: the calls given meanwhile are held until it has loaded.
    bool m_Loading = false;
    qint64 m_LoadStarted = 0;
    quint64 m_Loads = 0;
    DocumentLoad m_LoadDone;
    std::deque<std::function<void()>> m_Held;
    struct HeldInput {
        QPointer<QObject> Target;
        std::unique_ptr<QEvent> Event;
        bool Announced = false;
    };
    std::deque<HeldInput> m_HeldInput;
    // Changes and loads given and not yet done.
    int m_Edits = 0;
    bool m_Replaying = false;
    // Input replayed that has had its signals already.
    const QEvent* m_Announced = nullptr;
    // Gone with the editor: a late answer then reaches no one.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Tavrel
