/*
 * Declares the single-line editor, which answers every line query as one line, number 0, with no
 * scroll bars, and keeps the length limit with a validator of its own.
 */
#pragma once

#include "unitext/InnerEditor.h"

#include <QPointer>

class QLineEdit;

namespace Lumitext {

// The single-line editor: a QLineEdit without Qt's own 32767 character limit. Its text is
// kept as given, line breaks included.
class LineEditor : public InnerEditor {
    Q_OBJECT

public:
    LineEditor(const EditorStyle& style, QWidget* parent);
    ~LineEditor() override;

    QWidget* Widget() const override;
    QWidget* Surface() const override;
    QString Text() const override;
    void SetText(const QString& text) override;
    int Length() const override;
    void GetSel(int& start, int& end) const override;
    void SetSel(int start, int end) override;
    QString SelText() const override;
    void ReplaceSel(const QString& text) override;
    int LineCount() const override { return 1; }
    int LineFromChar(int) const override { return 0; }
    QString LineText(int index) const override;
    int FirstVisibleLine() const override { return 0; }
    int CharAtBottomRight() const override;
    int TextAreaHeight() const override;
    QScrollBar* Bar(Qt::Orientation) const override { return nullptr; }
    bool CanUndo() const override;
    void Undo() override;
    void ClearUndo() override;
    bool Modified() const override;
    void SetModified(bool modified) override;
    void ScrollToCaret() override;
    void SetPasswordChar(QChar c) override;

private:
    // Cuts typed or pasted text to the room the limit leaves.
    class LimitValidator;
    class PasswordStyle;

    // Created as a child of the parent widget; the pointer turns null if that widget deletes it
    // first, so the destructor's delete then does nothing.
    QPointer<QLineEdit> m_Edit;
    LimitValidator* m_Validator = nullptr;
    // Null when the editor was made without a password character; SetPasswordChar then does
    // nothing.
    PasswordStyle* m_PasswordStyle = nullptr;
};

} // namespace Lumitext
