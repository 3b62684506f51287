#pragma once

#include "app/editor/HtmlEditor.h"

namespace Tavrel {

// Stands in front of the rich body's editor and makes it from the factory on the first call
// that needs a page, so a window with a plain body starts without one. A document given
// before then is kept and loaded into the editor when it is made.
class LazyHtmlEditor : public HtmlEditor {
    Q_OBJECT

public:
    LazyHtmlEditor(HtmlEditorFactory factory, QWidget* host);

    // Whether the editor has been made.
    bool Made() const { return m_Editor != nullptr; }
    // The editor itself, made now if need be.
    HtmlEditor& Real() { return Editor(); }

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

private:
    HtmlEditor& Editor() const;

    HtmlEditorFactory m_Factory;
    QWidget* m_Host;
    mutable HtmlEditor* m_Editor = nullptr;
    QString m_Html;
};

} // namespace Tavrel
