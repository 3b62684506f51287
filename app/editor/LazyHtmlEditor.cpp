/*
 * Puts off making the real editor until a call needs the page. A document given earlier is kept in
 * m_Html and handed over when the editor is made. Calls that change or act on the page go through
 * Editor(), which makes the editor. Reads, loads and status queries answer from m_Html or from
 * defaults while no editor exists. Every signal of the made editor is forwarded, so listeners
 * connect once to this object, whether or not the editor exists yet.
 */
#include "app/editor/LazyHtmlEditor.h"

#include <QWidget>

namespace Tavrel {

LazyHtmlEditor::LazyHtmlEditor(HtmlEditorFactory factory, QWidget* host)
    : HtmlEditor(host), m_Factory(std::move(factory)), m_Host(host) {}

// Makes the editor once; later calls return the same one.
HtmlEditor& LazyHtmlEditor::Editor() const {
    if (m_Editor)
        return *m_Editor;
    auto* self = const_cast<LazyHtmlEditor*>(this);
    m_Editor = m_Factory(m_Host);
    // Forwards each signal of the made editor as this object's own, so connections made to this
    // object before the editor existed still receive it.
    connect(m_Editor, &HtmlEditor::Clicked, self, &HtmlEditor::Clicked);
    connect(m_Editor, &HtmlEditor::KeyPressed, self, &HtmlEditor::KeyPressed);
    connect(m_Editor, &HtmlEditor::MouseMoved, self, &HtmlEditor::MouseMoved);
    connect(m_Editor, &HtmlEditor::DocumentChanged, self, &HtmlEditor::DocumentChanged);
    connect(m_Editor, &HtmlEditor::PasteUnread, self, &HtmlEditor::PasteUnread);
    connect(m_Editor, &HtmlEditor::CopyFailed, self, &HtmlEditor::CopyFailed);
    connect(m_Editor, &HtmlEditor::DropRefused, self, &HtmlEditor::DropRefused);
    connect(m_Editor, &HtmlEditor::Renewed, self, &HtmlEditor::Renewed);
    connect(m_Editor, &HtmlEditor::RenewedEmpty, self, &HtmlEditor::RenewedEmpty);
    // A document loaded before the editor existed is handed over now, in the same order as its
    // other calls.
    if (!m_Html.isEmpty())
        m_Editor->SetDocumentHtml(m_Html);
    // Once the kept copy is handed over it is dropped, and from now on only the editor holds the
    // document.
    self->m_Html.clear();
    return *m_Editor;
}

bool LazyHtmlEditor::ExecCommand(int command, int option, const QVariant& argument) {
    return Editor().ExecCommand(command, option, argument);
}

// Without an editor the kept HTML is the document, so the read answers at once and never makes the
// editor.
void LazyHtmlEditor::ReadDocument(DocumentRead done) {
    if (m_Editor)
        m_Editor->ReadDocument(std::move(done));
    else
        done(m_Html);
}

// Before the editor exists, a load only keeps the HTML and reports it loaded at once.
void LazyHtmlEditor::LoadDocument(const QString& html, DocumentLoad done) {
    if (m_Editor) {
        m_Editor->LoadDocument(html, std::move(done));
        return;
    }
    m_Html = html;
    done(true);
}

// Empty HTML has empty text without asking the page, so it never makes the editor. Any other HTML
// needs the page to get its text.
void LazyHtmlEditor::ReadText(const QString& html, TextRead done) {
    if (html.isEmpty())
        done(QString());
    else
        Editor().ReadText(html, std::move(done));
}

// With nothing kept, the document and its text are both empty. A kept document needs the editor
// made, which loads that document before this read reaches it.
void LazyHtmlEditor::ReadDocumentText(DocumentTextRead done) {
    if (m_Editor)
        m_Editor->ReadDocumentText(std::move(done));
    else if (m_Html.isEmpty())
        done(DocumentText{});
    else
        Editor().ReadDocumentText(std::move(done));
}

void LazyHtmlEditor::ReadDocumentTextGiven(DocumentTextRead done) {
    if (m_Editor)
        m_Editor->ReadDocumentTextGiven(std::move(done));
    else if (m_Html.isEmpty())
        done(DocumentText{});
    else
        Editor().ReadDocumentTextGiven(std::move(done));
}

void LazyHtmlEditor::SetBodyAttribute(const QString& name, const QString& value) {
    Editor().SetBodyAttribute(name, value);
}

void LazyHtmlEditor::RemoveBodyAttribute(const QString& name) {
    Editor().RemoveBodyAttribute(name);
}

void LazyHtmlEditor::SetBodyStyle(const QString& property, const QString& value) {
    Editor().SetBodyStyle(property, value);
}

void LazyHtmlEditor::InsertText(const QString& text) {
    Editor().InsertText(text);
}

void LazyHtmlEditor::InsertHtml(const QString& html) {
    Editor().InsertHtml(html);
}

void LazyHtmlEditor::TryInsertHtml(const QString& html, Inserted done) {
    Editor().TryInsertHtml(html, std::move(done));
}

void LazyHtmlEditor::KeepSelection() {
    Editor().KeepSelection();
}

void LazyHtmlEditor::RestoreSelection() {
    Editor().RestoreSelection();
}

void LazyHtmlEditor::CaretToStart() {
    Editor().CaretToStart();
}

void LazyHtmlEditor::Print(std::shared_ptr<QPrinter> printer, Printed done) {
    Editor().Print(std::move(printer), std::move(done));
}

void LazyHtmlEditor::Focus() {
    Editor().Focus();
}

// With no editor made there is no body to take the keys, and the events are destroyed with the
// vector.
void LazyHtmlEditor::Resume(std::vector<std::unique_ptr<QEvent>> typed) {
    if (m_Editor)
        m_Editor->Resume(std::move(typed));
}

// With no editor, this is never busy or gone and counts as having answered, so callers do not wait
// on a page that does not exist.
bool LazyHtmlEditor::Busy() const {
    return m_Editor && m_Editor->Busy();
}

bool LazyHtmlEditor::Gone() const {
    return m_Editor && m_Editor->Gone();
}

bool LazyHtmlEditor::AnsweredWithin(qint64 ms) const {
    return !m_Editor || m_Editor->AnsweredWithin(ms);
}

} // namespace Tavrel
