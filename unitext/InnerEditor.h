#pragma once

#include "unitext/PreparedText.h"

#include <QChar>
#include <QFont>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QScrollBar;
class QWidget;

namespace Lumitext {

// How a new inner editor is made; these are the settings that only a new editor can change.
struct EditorStyle {
    bool MultiLine = false;
    int Alignment = 0;  // multi-line only: 0 left, 1 right, 2 centre
    int ScrollBars = 0; // multi-line only: 0 none, 1 horizontal, 2 vertical (wraps), 3 both
    bool Locked = false;
    QChar PasswordChar; // single-line only; null for none
    bool RightToLeft = false;
    bool HideSelection = true;
    bool OwnFrame = false; // the editor draws the border itself
    int BorderStyle = 0;
};

// The editor inside a box: one interface over a single-line and a multi-line Qt editor.
// Positions and lengths count a line break as two characters (CR LF), as hosts expect; line
// numbers count the lines as shown, wrapped lines included.
class InnerEditor : public QObject {
    Q_OBJECT

public:
    static InnerEditor* Create(const EditorStyle& style, QWidget* parent);

    virtual QWidget* Widget() const = 0;
    // The widget the pointer moves over.
    virtual QWidget* Surface() const = 0;

    virtual QString Text() const = 0;
    // Text set by code: the length limit does not apply.
    virtual void SetText(const QString& text) = 0;
    virtual int Length() const = 0;
    virtual void GetSel(int& start, int& end) const = 0;
    virtual void SetSel(int start, int end) = 0;
    virtual QString SelText() const = 0;
    // Replaces the selection as an edit: undoable, within the length limit.
    virtual void ReplaceSel(const QString& text) = 0;
    // Whether typing text over the selection stays within the limit.
    bool AcceptsTyping(const QString& text) const;

    virtual int LineCount() const = 0;
    // The line of a position; -1 for the caret (the selection's start).
    virtual int LineFromChar(int position) const = 0;
    virtual QString LineText(int index) const = 0;
    virtual int FirstVisibleLine() const = 0;
    // The position at the bottom-right corner of the text area.
    virtual int CharAtBottomRight() const = 0;
    virtual int TextAreaHeight() const = 0;
    // The scroll bar of a direction; none for a single-line editor.
    virtual QScrollBar* Bar(Qt::Orientation orientation) const = 0;

    virtual bool CanUndo() const = 0;
    virtual void Undo() = 0;
    virtual void ClearUndo() = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void ScrollToCaret() = 0;
    virtual void SetPasswordChar(QChar c) = 0;
    // The style a prepared text is made in, and its taking as text set by code; a
    // single-line editor takes none.
    virtual std::optional<PreparedText::Style> PreparedStyle() const { return std::nullopt; }
    virtual bool TakePrepared(std::unique_ptr<QTextDocument>&) { return false; }
    // Gives the document away, bound to no thread, and shows an empty one; nothing from a
    // single-line editor.
    virtual std::unique_ptr<QTextDocument> GiveDocument() { return nullptr; }

    // The limit as set: 0 gives the largest limit; -1 (or any value <= 0) means none.
    void SetLimit(int limit);
    int Limit() const { return m_Limit; }
    // Characters that may still be added to a text of this length; -1 for no limit.
    int Room(int length) const;

Q_SIGNALS:
    // Any change of the text, by code or by the user.
    void TextChanged();
    // A scroll bar moved by the user: 1 horizontal, 2 vertical.
    void BarScrolled(int direction);

protected:
    using QObject::QObject;

private:
    int m_Limit = 0x7FFFFFFE;
};

} // namespace Lumitext
