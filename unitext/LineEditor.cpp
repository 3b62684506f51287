#include "unitext/LineEditor.h"

#include "unitext/CrLfText.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QValidator>

#include <limits>

namespace Lumitext {

// Keeps typing and pasting within the box's limit: of an insertion that would pass it, only
// the leading part that fits stays. Text set by code passes unchecked.
class LineEditor::LimitValidator : public QValidator {
public:
    LimitValidator(const InnerEditor& owner, QObject* parent)
        : QValidator(parent), m_Owner(owner) {}

    bool Bypass = false;
    int PreviousLength = 0;

    State validate(QString& input, int& position) const override {
        const int grown = static_cast<int>(input.size()) - PreviousLength;
        const int room = m_Owner.Room(PreviousLength);
        if (Bypass || grown <= 0 || room < 0 || grown <= room)
            return Acceptable;
        const int cut = grown - room;
        const int from = std::max(0, CrLfText::WholeCut(input, position - cut));
        input.remove(from, position - from);
        position = from;
        return Acceptable;
    }

private:
    const InnerEditor& m_Owner;
};

// Shows the box's own password character in place of every character.
class LineEditor::PasswordStyle : public QProxyStyle {
public:
    QChar Character;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return Character.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

LineEditor::LineEditor(const EditorStyle& style, QWidget* parent)
    : InnerEditor(parent), m_Edit(new QLineEdit(parent)) {
    m_Edit->setMaxLength(std::numeric_limits<int>::max());
    m_Validator = new LimitValidator(*this, this);
    m_Edit->setValidator(m_Validator);
    m_Edit->setReadOnly(style.Locked);
    m_Edit->setLayoutDirection(style.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    m_Edit->setFrame(style.OwnFrame && style.BorderStyle == 2);
    if (style.OwnFrame && style.BorderStyle == 1)
        m_Edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(shadow); }"));
    if (!style.PasswordChar.isNull()) {
        m_PasswordStyle = new PasswordStyle;
        m_PasswordStyle->setParent(this);
        m_PasswordStyle->Character = style.PasswordChar;
        m_Edit->setStyle(m_PasswordStyle);
        m_Edit->setEchoMode(QLineEdit::Password);
    }
    connect(m_Edit, &QLineEdit::textChanged, this, [this] {
        m_Validator->PreviousLength = static_cast<int>(m_Edit->text().size());
        Q_EMIT TextChanged();
    });
}

LineEditor::~LineEditor() {
    delete m_Edit;
}

QWidget* LineEditor::Widget() const {
    return m_Edit;
}

QWidget* LineEditor::Surface() const {
    return m_Edit;
}

QString LineEditor::Text() const {
    return m_Edit->text();
}

void LineEditor::SetText(const QString& text) {
    QScopedValueRollback bypass(m_Validator->Bypass, true);
    m_Edit->setText(text);
    m_Edit->setCursorPosition(0); // new text starts with the caret in front
    m_Validator->PreviousLength = static_cast<int>(text.size());
}

int LineEditor::Length() const {
    return static_cast<int>(m_Edit->text().size());
}

void LineEditor::GetSel(int& start, int& end) const {
    if (m_Edit->hasSelectedText()) {
        start = m_Edit->selectionStart();
        end = m_Edit->selectionEnd();
    } else {
        start = end = m_Edit->cursorPosition();
    }
}

void LineEditor::SetSel(int start, int end) {
    const int length = Length();
    // -1 as a start removes the selection; a negative end reaches the end of the text.
    if (start < 0) {
        m_Edit->deselect();
        return;
    }
    const int to = end < 0 ? length : std::min(end, length);
    const int from = std::min(start, length);
    m_Edit->setSelection(from, to - from);
}

QString LineEditor::SelText() const {
    return m_Edit->selectedText();
}

void LineEditor::ReplaceSel(const QString& text) {
    m_Edit->insert(text);
}

QString LineEditor::LineText(int) const {
    return m_Edit->text();
}

int LineEditor::CharAtBottomRight() const {
    return m_Edit->cursorPositionAt(QPoint(m_Edit->width() - 1, m_Edit->height() - 1));
}

int LineEditor::TextAreaHeight() const {
    return m_Edit->height();
}

bool LineEditor::CanUndo() const {
    return m_Edit->isUndoAvailable();
}

void LineEditor::Undo() {
    m_Edit->undo();
}

// QLineEdit forgets its history only when its text is set; the text, selection and modified
// flag are put back as they were, without a change notice.
void LineEditor::ClearUndo() {
    const QSignalBlocker quiet(m_Edit);
    const bool modified = m_Edit->isModified();
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const int cursor = m_Edit->cursorPosition();
    SetText(m_Edit->text());
    if (start != end)
        m_Edit->setSelection(cursor == start ? end : start,
                             cursor == start ? start - end : end - start);
    else
        m_Edit->setCursorPosition(cursor);
    m_Edit->setModified(modified);
}

bool LineEditor::Modified() const {
    return m_Edit->isModified();
}

void LineEditor::SetModified(bool modified) {
    m_Edit->setModified(modified);
}

void LineEditor::ScrollToCaret() {
    m_Edit->setCursorPosition(m_Edit->cursorPosition());
}

void LineEditor::SetPasswordChar(QChar c) {
    if (m_PasswordStyle) {
        m_PasswordStyle->Character = c;
        // The line edit reads its password character again on a style change.
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(m_Edit, &styleChange);
    }
}

} // namespace Lumitext
