#pragma once

#include "unitext/InnerEditor.h"

#include <QPointer>
#include <QTextBlock>

class QPlainTextEdit;

namespace Lumitext {

// The multi-line editor on QPlainTextEdit. Tab moves the focus unless the box's key rules
// say otherwise; pasted and dropped text keeps to the limit.
class PlainEditor : public InnerEditor {
    Q_OBJECT

public:
    PlainEditor(const EditorStyle& style, QWidget* parent);
    ~PlainEditor() override;

    QWidget* Widget() const override;
    QWidget* Surface() const override;
    QString Text() const override;
    void SetText(const QString& text) override;
    int Length() const override;
    void GetSel(int& start, int& end) const override;
    void SetSel(int start, int end) override;
    QString SelText() const override;
    void ReplaceSel(const QString& text) override;
    int LineCount() const override;
    int LineFromChar(int position) const override;
    QString LineText(int index) const override;
    int FirstVisibleLine() const override;
    int CharAtBottomRight() const override;
    int TextAreaHeight() const override;
    QScrollBar* Bar(Qt::Orientation orientation) const override;
    bool CanUndo() const override;
    void Undo() override;
    void ClearUndo() override;
    bool Modified() const override;
    void SetModified(bool modified) override;
    void ScrollToCaret() override;
    void SetPasswordChar(QChar) override {}
    std::optional<PreparedText::Style> PreparedStyle() const override;
    bool TakePrepared(std::unique_ptr<QTextDocument>& document) override;
    std::unique_ptr<QTextDocument> GiveDocument() override;

private:
    class TextBox;
    class ScrollBar;

    QString Raw() const;
    bool Wraps() const;
    int LinesOf(const QTextBlock& block) const;
    // The text that fits the limit of what an insertion over the selection may add.
    QString Fitted(const QString& text) const;

    QPointer<TextBox> m_Edit;
};

} // namespace Lumitext
