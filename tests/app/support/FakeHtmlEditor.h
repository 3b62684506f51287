/*
 * Stands in for the HTML editor in logic tests by keeping the document as a plain string and
 * answering reads, loads and inserts either at once or, with deferAnswers set, from a queue the
 * test drains with Answer. The commands share one selection state. SelectAll spans the whole
 * rendered text and sets allSelected, so the next InsertHtml replaces the document instead of
 * appending to it. Rendered text is the document with every tag stripped, and the selection
 * offsets count in it. FakeEditors gives each window under test such an editor.
 */
#pragma once

#include "app/editor/HtmlCommand.h"
#include "app/editor/HtmlEditor.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <functional>

namespace Testing {

// The rich body's editor for logic tests: the document is a string and every command is
// logged; a command in `refused` fails.
class FakeHtmlEditor : public Tavrel::HtmlEditor {
public:
    struct Command {
        int Number;
        int Option;
        QVariant Argument;
    };

    QString document;
    // What the editor makes of a loaded document; as given when unset.
    std::function<QString(const QString&)> reparse;
    QList<Command> log;
    QSet<int> refused;
    int loads = 0;

    explicit FakeHtmlEditor(QObject* parent = nullptr) : HtmlEditor(parent) {}

    // The command is logged before the refusal check, so a test also sees refused attempts. Any
    // command other than SelectAll, Copy or Find counts as a change and emits DocumentChanged.
    bool ExecCommand(int command, int option, const QVariant& argument) override {
        log.append({command, option, argument});
        if (refused.contains(command))
            return false;
        if (command == Tavrel::HtmlCommand::SelectAll) {
            // Offsets count rendered characters: a document "<b>ab</b>" gives {0, 2}.
            selection = {0, int(RenderedText().size())};
            allSelected = true;
        } else if (command != Tavrel::HtmlCommand::Copy && command != Tavrel::HtmlCommand::Find) {
            Q_EMIT DocumentChanged();
        }
        return true;
    }
    QString DocumentHtml() const { return document; }
    void SetDocumentHtml(const QString& html) {
        // Counting loads lets a test see whether a deferred load reached the document or timed
        // out.
        document = reparse ? reparse(html) : html;
        ++loads;
    }
    void SetBodyAttribute(const QString& name, const QString& value) override {
        attributes[name] = value;
    }
    void RemoveBodyAttribute(const QString& name) override { attributes.remove(name); }
    void SetBodyStyle(const QString& property, const QString& value) override {
        bodyStyle[property] = value;
    }
    QString RenderedText() const { return RenderedText(document); }
    // Removes each span from "<" to the next ">", so "<p>x</p>" gives "x". An escaped "&lt;b&gt;"
    // has no literal "<" and stays as it is.
    static QString RenderedText(const QString& html) {
        QString text = html;
        return text.remove(QRegularExpression("<[^>]*>"));
    }
    void ReadText(const QString& html, TextRead done) override {
        if (!deferAnswers)
            return done(RenderedText(html));
        // The html is captured by value, so the answer renders the text that was asked about.
        pendingAnswers << [html, done](bool answered) {
            done(answered ? std::optional<QString>(RenderedText(html)) : std::nullopt);
        };
    }
    void ReadDocumentText(DocumentTextRead done) override {
        if (!deferAnswers)
            return done(DocumentText{document, RenderedText()});
        // The document is read when the answer is given, not when it was asked for, so edits made
        // in between show in the answer.
        pendingAnswers << [this, done](bool answered) {
            if (!answered)
                return done(std::nullopt);
            done(DocumentText{document, RenderedText()});
        };
    }
    // Escaping makes a typed "<b>" arrive as text rather than as markup.
    void InsertText(const QString& text) override { InsertHtml(text.toHtmlEscaped()); }
    // Replaces the document when all of it is selected, else appends.
    void InsertHtml(const QString& html) override {
        document = allSelected ? html : document + html;
        allSelected = false;
        const int end = int(RenderedText().size());
        // Leaves the caret after the last rendered character.
        selection = {end, end};
    }
    void TryInsertHtml(const QString& html, Inserted done) override {
        const QString before = document;
        InsertHtml(html);
        // Reports true only when the document string changed, so inserting empty html with nothing
        // selected reports false.
        done(document != before);
    }
    void KeepSelection() override { kept = selection; }
    void CaretToStart() override { selection = {0, 0}; }
    void RestoreSelection() override {
        // Clears allSelected so that a later insert appends, even if the kept range covered
        // everything.
        selection = kept;
        allSelected = false;
    }
    // With deferAnswers the reads and loads wait until the test answers them (true) or lets
    // them time out (false), in the order asked.
    void ReadDocument(DocumentRead done) override {
        if (!deferAnswers)
            return done(document);
        pendingAnswers << [this, done](bool answered) {
            done(answered ? std::optional<QString>(document) : std::nullopt);
        };
    }
    void LoadDocument(const QString& html, DocumentLoad done) override {
        if (!deferAnswers) {
            SetDocumentHtml(html);
            return done(true);
        }
        pendingAnswers << [this, html, done](bool answered) {
            if (answered)
                SetDocumentHtml(html);
            done(answered);
        };
    }
    // Needs at least one pending answer; they are run oldest first.
    void Answer(bool answered) { pendingAnswers.takeFirst()(answered); }
    void Print(std::shared_ptr<QPrinter>, Printed done) override { done(true); }
    void Focus() override {}

    struct TextRange {
        int Start = 0;
        int End = 0;
    };
    QMap<QString, QString> attributes;
    QMap<QString, QString> bodyStyle;
    TextRange selection;
    TextRange kept;
    bool allSelected = false;
    bool deferAnswers = false;
    QList<std::function<void(bool)>> pendingAnswers;
};

// For windows under test: the rich body's editor is a FakeHtmlEditor.
inline Tavrel::HtmlEditorFactory FakeEditors() {
    // Each call makes a new editor with the host as its QObject parent.
    return [](QWidget* host) {
        return new FakeHtmlEditor(host);
    };
}

} // namespace Testing
