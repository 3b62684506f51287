#pragma once

#include "app/editor/HtmlEditor.h"

#include <QPointer>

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
// scripts are off; our calls run in their own script world. The synchronous calls wait for
// their answer, with a time-out, while user input waits; the view switches ask without waiting. The
// document is read back whole, doctype and comments before <html> included.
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
    QString DocumentHtml() const override;
    void SetDocumentHtml(const QString& html) override;
    void ReadDocument(DocumentRead done) override;
    void LoadDocument(const QString& html, DocumentLoad done) override;
    void SetBodyAttribute(const QString& name, const QString& value) override;
    void RemoveBodyAttribute(const QString& name) override;
    void SetBodyStyle(const QString& property, const QString& value) override;
    QString RenderedText() const override;
    QString RenderedText(const QString& html) const override;
    std::optional<QString> AnsweredDocument() const override;
    std::optional<QString> AnsweredText(const QString& html) const override;
    void InsertText(const QString& text) override;
    void InsertHtml(const QString& html) override;
    TextRange Selection() const override;
    void Select(const TextRange& range) override;
    bool Print(QPrinter& printer) override;
    void Focus() override;

    // "#rrggbb" of a colour reference 0x00BBGGRR.
    static QString HtmlColor(quint32 colorReference);
    // How long the page has to answer one call (30 s); tests shorten it.
    static void AnswerTimeout(int milliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool Edits(const QKeyEvent& key);
    QVariant Run(const QString& script) const;
    // The same, with nothing when the page did not answer in time.
    std::optional<QVariant> Answered(const QString& script) const;
    std::optional<QString> AnsweredString(const QString& script) const;
    using Answer = std::function<void(const std::optional<QVariant>& value)>;
    // One script in our own world without waiting: done gets its answer, or nothing once the
    // time-out has passed first.
    void Ask(const QString& script, Answer done);
    // Loads the HTML into the page; loaded follows the page's load signal.
    void StartLoad(const QString& html);
    // changes: whether the command edits the document (select all does not).
    bool Exec(const QString& name, const QString& value = QString(), bool changes = true);
    bool TriggerPageAction(int action);
    bool ChooseFont();
    void WatchInput();
    void StartEditing();

    QPointer<QWebEngineView> m_View;
    QPointer<QWidget> m_Input;
    std::unique_ptr<QTemporaryFile> m_LargeDocument;
    // Gone with the editor: a late answer then reaches no one.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace Tavrel
