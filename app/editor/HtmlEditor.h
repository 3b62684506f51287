#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace Tavrel {

// The rich body's editor as the message editor uses it: a synchronous front over whatever
// component edits the HTML. Each call returns once the document shows its effect.
class HtmlEditor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A selection as character offsets into the text of the body; equal for a caret.
    struct TextRange {
        int Start = 0;
        int End = 0;
    };

    // Runs a numbered command (HtmlCommand) with an option and an argument (a font name, a
    // size "1" to "7", or a colour reference 0x00BBGGRR); false when the command was refused.
    virtual bool ExecCommand(int command, int option = 0, const QVariant& argument = {}) = 0;

    // The whole document as HTML, and its replacement (the editor loads the new text).
    virtual QString DocumentHtml() const = 0;
    virtual void SetDocumentHtml(const QString& html) = 0;

    // The same without waiting: done gets the document, or nothing when the editor did not
    // answer in time. A load reports whether the document loaded in time. Here both run the
    // calls above and answer at once.
    using DocumentRead = std::function<void(const std::optional<QString>& html)>;
    using DocumentLoad = std::function<void(bool loaded)>;
    virtual void ReadDocument(DocumentRead done) { done(DocumentHtml()); }
    virtual void LoadDocument(const QString& html, DocumentLoad done) {
        SetDocumentHtml(html);
        done(true);
    }

    // Body attributes such as "background" and "bgColor".
    virtual void SetBodyAttribute(const QString& name, const QString& value) = 0;
    virtual void RemoveBodyAttribute(const QString& name) = 0;
    // One property of the body's inline style (a CSS name and value), the others kept.
    virtual void SetBodyStyle(const QString& property, const QString& value) = 0;

    // The text a reader sees of the document, or of any HTML text.
    virtual QString RenderedText() const = 0;
    virtual QString RenderedText(const QString& html) const = 0;
    // The document and a text as above, or nothing when the editor did not answer in time:
    // what is sent, saved or printed is never taken from a read that failed.
    virtual std::optional<QString> AnsweredDocument() const { return DocumentHtml(); }
    virtual std::optional<QString> AnsweredText(const QString& html) const {
        return RenderedText(html);
    }

    // Inserts at the caret, replacing the selection.
    virtual void InsertText(const QString& text) = 0;
    virtual void InsertHtml(const QString& html) = 0;

    // The selection, kept across commands that select the whole body.
    virtual TextRange Selection() const = 0;
    virtual void Select(const TextRange& range) = 0;

    virtual bool Print(QPrinter& printer) = 0;
    virtual void Focus() = 0;

    QString Tag() const { return m_Tag; }
    void Tag(const QString& tag) { m_Tag = tag; }

Q_SIGNALS:
    void Clicked();
    void KeyPressed();
    void MouseMoved();
    // The user or a command changed the document.
    void DocumentChanged();

private:
    QString m_Tag;
};

// Makes the rich body's editor, showing it in host (the Design view's area).
using HtmlEditorFactory = std::function<HtmlEditor*(QWidget* host)>;

} // namespace Tavrel
