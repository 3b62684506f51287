#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace Tavrel {

// The rich body's editor as the message editor uses it, over whatever component edits the
// HTML. No call waits for the component: changes are handed over in the order given and take
// effect in that order; reads answer later, or with nothing when the component did not answer
// in time, so what is sent, saved or printed is never taken from a read that failed.
class HtmlEditor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    using DocumentRead = std::function<void(const std::optional<QString>& html)>;
    using TextRead = std::function<void(const std::optional<QString>& text)>;
    using DocumentLoad = std::function<void(bool loaded)>;
    using Printed = std::function<void(bool printed)>;
    using Inserted = std::function<void(bool changed)>;
    struct DocumentText {
        QString Html;
        // The text a reader sees of it.
        QString Text;
    };
    using DocumentTextRead = std::function<void(const std::optional<DocumentText>& read)>;

    // Runs a numbered command (HtmlCommand) with an option and an argument (a font name, a
    // size "1" to "7", or a colour reference 0x00BBGGRR); false when it was not given (its
    // dialog cancelled, or a command the editor does not know).
    virtual bool ExecCommand(int command, int option = 0, const QVariant& argument = {}) = 0;

    // The whole document as HTML.
    virtual void ReadDocument(DocumentRead done) = 0;
    // Replaces the document; done tells whether the editor loaded it in time.
    virtual void LoadDocument(const QString& html, DocumentLoad done) = 0;
    void SetDocumentHtml(const QString& html) {
        LoadDocument(html, [](bool) {});
    }
    // The text a reader sees of any HTML text.
    virtual void ReadText(const QString& html, TextRead done) = 0;
    // The whole document as HTML with the text a reader sees of it, both of the same moment;
    // the HTML is not handed back to the component for its text.
    virtual void ReadDocumentText(DocumentTextRead done) = 0;
    // The same for a command: the input given after it waits for the answer, so the read takes
    // the document as it stood when the command was given.
    virtual void ReadDocumentTextGiven(DocumentTextRead done) { ReadDocumentText(std::move(done)); }

    // Body attributes such as "background" and "bgColor".
    virtual void SetBodyAttribute(const QString& name, const QString& value) = 0;
    virtual void RemoveBodyAttribute(const QString& name) = 0;
    // One property of the body's inline style (a CSS name and value), the others kept.
    virtual void SetBodyStyle(const QString& property, const QString& value) = 0;

    // Inserts at the caret, replacing the selection.
    virtual void InsertText(const QString& text) = 0;
    virtual void InsertHtml(const QString& html) = 0;
    // The same; done tells, once it is made, whether the insert changed the document. The check
    // is part of the insert, so changes given around it neither hide nor fake one.
    virtual void TryInsertHtml(const QString& html, Inserted done) = 0;

    // Keeps the selection, and brings back the one kept, around commands that select all.
    virtual void KeepSelection() = 0;
    virtual void RestoreSelection() = 0;
    // The caret at the start of the body, nothing selected.
    virtual void CaretToStart() = 0;

    virtual void Print(std::shared_ptr<QPrinter> printer, Printed done) = 0;
    virtual void Focus() = 0;
    // After the box that told of a renewal: the keyboard goes back to the body when the body
    // had it as the component stopped, and the keys typed while the box showed go to the body.
    virtual void Resume(std::vector<std::unique_ptr<QEvent>> typed) { Q_UNUSED(typed); }
    // Whether an earlier call has been waiting for the component for a while; later calls
    // take their turn after it.
    virtual bool Busy() const { return false; }
    // Whether the component has stopped for good: nothing can be read from it any more.
    virtual bool Gone() const { return false; }
    // Whether the component answered anything in the last ms milliseconds.
    virtual bool AnsweredWithin(qint64 ms) const {
        Q_UNUSED(ms);
        return true;
    }

    QString Tag() const { return m_Tag; }
    void Tag(const QString& tag) { m_Tag = tag; }

Q_SIGNALS:
    void Clicked();
    void KeyPressed();
    void MouseMoved();
    // The user or a command changed the document; a command reports it when it is given.
    void DocumentChanged();
    // A paste found text on the clipboard that it could not read: nothing was pasted.
    void PasteUnread();
    // Copy or Cut with a selection did not reach the clipboard (the component refused it or
    // did not answer): the clipboard holds what it held.
    void CopyFailed();
    // Files dropped into the body that are no pictures: they were not inserted.
    void DropRefused(const QStringList& files);
    // The component stopped and was started again with the document as it was secondsLost
    // seconds before (0: as it was when it stopped); commands given meanwhile waited for it.
    void Renewed(int secondsLost);
    // It stopped again while it took that document back, and was started with an empty one.
    void RenewedEmpty();

private:
    QString m_Tag;
};

// Makes the rich body's editor, showing it in host (the Design view's area).
using HtmlEditorFactory = std::function<HtmlEditor*(QWidget* host)>;

} // namespace Tavrel
