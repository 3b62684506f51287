#include "unitext/PlainEditor.h"

#include "unitext/CrLfText.h"
#include "unitext/LongLines.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace Lumitext {

class PlainEditor::TextBox : public QPlainTextEdit {
public:
    TextBox(const PlainEditor& owner, QWidget* parent) : QPlainTextEdit(parent), m_Owner(owner) {}

protected:
    // Pasted or dropped text: one break per line, and only what fits the limit.
    void insertFromMimeData(const QMimeData* source) override {
        if (!source->hasText())
            return;
        QTextCursor cursor = textCursor();
        // The text gets one break per line, is cut by the owner's Fitted to what the limit leaves
        // over the selection, and goes in as one undo step through LongLines, so its long lines
        // come in split.
        LongLines::Insert(cursor, m_Owner.Fitted(CrLfText::ToEditor(source->text())));
        ensureCursorVisible();
    }
    // Copied or dragged text leaves the splits of long lines out.
    QMimeData* createMimeDataFromSelection() const override {
        // With no line split, the base class's copy already holds exactly the text.
        if (!LongLines::Split(*document()))
            return QPlainTextEdit::createMimeDataFromSelection();
        const QTextCursor cursor = textCursor();
        // selectedText marks each break and each split with a paragraph separator; WithoutSplits
        // needs the selection start to tell them apart, and what it leaves are the text's breaks,
        // which then become line feeds.
        QString text =
            LongLines::WithoutSplits(*document(), cursor.selectionStart(), cursor.selectedText());
        auto* data = new QMimeData;
        data->setText(text.replace(QChar::ParagraphSeparator, u'\n'));
        return data;
    }
    void keyPressEvent(QKeyEvent* event) override {
        QTextCursor cursor = textCursor();
        // Move runs first and also in a locked box, so Left or Right across a split moves one
        // character of the text; Key changes text, so it runs only when the box is editable.
        if (LongLines::Move(cursor, *event)) {
            setTextCursor(cursor);
            event->accept();
            ensureCursorVisible();
            return;
        }
        if (!isReadOnly() && LongLines::Key(cursor, *event)) {
            setTextCursor(cursor);
            event->accept();
            ensureCursorVisible();
            return;
        }
        // Every key that LongLines declines gets the base class's handling.
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    // The editor whose Fitted cuts pasted and dropped text; that editor deletes this box in its
    // destructor.
    const PlainEditor& m_Owner;
};

// A bar that tells a wheel turn from a move of the bar itself: only the latter is a scroll
// the box reports.
class PlainEditor::ScrollBar : public QScrollBar {
public:
    ScrollBar(Qt::Orientation orientation, PlainEditor& owner)
        : QScrollBar(orientation), m_Owner(owner) {
        // A wheel turn on the bar also triggers an action, so the flag set around the base
        // wheelEvent keeps it from being reported; other moves report 1 for the horizontal bar and
        // 2 for the vertical one.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
            if (!m_InWheel)
                Q_EMIT m_Owner.BarScrolled(this->orientation() == Qt::Horizontal ? 1 : 2);
        });
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        m_InWheel = true;
        QScrollBar::wheelEvent(event);
        m_InWheel = false;
    }

private:
    PlainEditor& m_Owner;
    bool m_InWheel = false;
};

// The box is a child of parent, not of this editor; m_Edit is a QPointer, so it becomes null if
// parent deletes the box first.
PlainEditor::PlainEditor(const EditorStyle& style, QWidget* parent)
    : InnerEditor(parent), m_Edit(new TextBox(*this, parent)) {
    // The box takes ownership of the bars it is given; these replace its own bars so that moves of
    // a bar reach BarScrolled.
    m_Edit->setHorizontalScrollBar(new ScrollBar(Qt::Horizontal, *this));
    m_Edit->setVerticalScrollBar(new ScrollBar(Qt::Vertical, *this));
    m_Edit->setTabChangesFocus(true);
    m_Edit->setReadOnly(style.Locked);
    if (style.Locked) // a locked box still moves its caret by keys
        m_Edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_Edit->setLayoutDirection(style.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Lets the viewport receive mouse moves while no button is held.
    m_Edit->viewport()->setMouseTracking(true);

    // ScrollBars 1 shows the horizontal bar, 2 the vertical one, 3 both, and any other value
    // neither; for example 3 turns both on and, not being 2, leaves lines unwrapped.
    const bool horizontal = style.ScrollBars == 1 || style.ScrollBars == 3;
    const bool vertical = style.ScrollBars == 2 || style.ScrollBars == 3;
    m_Edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    m_Edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Lines wrap only with the vertical bar alone.
    m_Edit->setLineWrapMode(style.ScrollBars == 2 ? QPlainTextEdit::WidgetWidth
                                                  : QPlainTextEdit::NoWrap);

    QTextOption option = m_Edit->document()->defaultTextOption();
    // Alignment 1 is right, 2 centred and any other value left; set as the document's default
    // option, it holds for every block.
    option.setAlignment(style.Alignment == 1   ? Qt::AlignRight
                        : style.Alignment == 2 ? Qt::AlignHCenter
                                               : Qt::AlignLeft);
    m_Edit->document()->setDefaultTextOption(option);

    // No frame when the box draws none or BorderStyle is 0, a plain one-pixel box for 1, and a
    // sunken styled panel for any other value.
    if (!style.OwnFrame || style.BorderStyle == 0) {
        m_Edit->setFrameStyle(QFrame::NoFrame);
    } else if (style.BorderStyle == 1) {
        m_Edit->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_Edit->setLineWidth(1);
    } else {
        m_Edit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    }
    // Any change of the document's text, typed or set by code, reaches TextChanged.
    connect(m_Edit, &QPlainTextEdit::textChanged, this, &InnerEditor::TextChanged);
}

PlainEditor::~PlainEditor() {
    // If parent already deleted the box, the QPointer is null and this delete does nothing.
    delete m_Edit;
}

QWidget* PlainEditor::Widget() const {
    return m_Edit;
}

QWidget* PlainEditor::Surface() const {
    return m_Edit->viewport();
}

QString PlainEditor::Raw() const {
    // toPlainText would turn non-breaking spaces into plain ones.
    return LongLines::Raw(*m_Edit->document());
}

QString PlainEditor::Text() const {
    return PreparedText::Text(*m_Edit->document());
}

void PlainEditor::SetText(const QString& text) {
    const QString lines = CrLfText::ToEditor(text);
    // Without a long line, the plain set is enough.
    if (!LongLines::Has(lines))
        return m_Edit->setPlainText(lines);
    // Clearing first drops the old text and its undo history; the modified flag read after the
    // clearing is put back once Fill, which adds no undo step, has placed the split text.
    m_Edit->setPlainText(QString());
    QTextDocument* document = m_Edit->document();
    const bool modified = document->isModified();
    LongLines::Fill(*document, lines);
    document->setModified(modified);
}

int PlainEditor::Length() const {
    // Counted in the interface's form, over the text with its splits left out.
    return CrLfText::InterfaceLength(Raw());
}

void PlainEditor::GetSel(int& start, int& end) const {
    const QTextCursor cursor = m_Edit->textCursor();
    const QTextDocument& document = *m_Edit->document();
    const QString raw = Raw();
    start =
        CrLfText::ToInterfacePosition(raw, LongLines::ToText(document, cursor.selectionStart()));
    end = CrLfText::ToInterfacePosition(raw, LongLines::ToText(document, cursor.selectionEnd()));
}

void PlainEditor::SetSel(int start, int end) {
    const QString raw = Raw();
    QTextCursor cursor = m_Edit->textCursor();
    if (start < 0) { // -1 as a start removes the selection
        cursor.clearSelection();
        m_Edit->setTextCursor(cursor);
        return;
    }
    const QTextDocument& document = *m_Edit->document();
    const int length = static_cast<int>(raw.size());
    const int from = CrLfText::ToEditorPosition(raw, start);
    // An end below 0 reaches the end of the text; for example SetSel(3, -1) over a raw text of 10
    // selects from the editor position of interface position 3 to 10.
    const int to = end < 0 ? length : CrLfText::ToEditorPosition(raw, end);
    // Anchor first, then the end with KeepAnchor, so the caret lands on end; a start after end
    // gives a backward selection.
    cursor.setPosition(LongLines::ToDocument(document, from));
    cursor.setPosition(LongLines::ToDocument(document, to), QTextCursor::KeepAnchor);
    m_Edit->setTextCursor(cursor);
}

QString PlainEditor::SelText() const {
    const QTextCursor cursor = m_Edit->textCursor();
    // The splits are taken out before the conversion to CR LF, so a split never becomes a line
    // end.
    return CrLfText::ToInterface(LongLines::WithoutSplits(
        *m_Edit->document(), cursor.selectionStart(), cursor.selectedText()));
}

QString PlainEditor::Fitted(const QString& text) const {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // Room is asked for the length the text keeps once the selection is gone: with 10 characters
    // and 2..5 selected, 7 remain.
    const int room = Room(Length() - (end - start));
    // A negative room leaves the text whole, as does a room the text fits.
    if (room < 0 || CrLfText::InterfaceLength(text) <= room)
        return text;
    // Otherwise the editor position reached by room interface characters is handed to
    // CrLfText::WholeCut, and the text is cut there.
    return text.left(CrLfText::WholeCut(text, CrLfText::ToEditorPosition(text, room)));
}

void PlainEditor::ReplaceSel(const QString& text) {
    QTextCursor cursor = m_Edit->textCursor();
    // The same path as a paste: one break per line, fitted to the limit, one undo step.
    LongLines::Insert(cursor, Fitted(CrLfText::ToEditor(text)));
    m_Edit->ensureCursorVisible();
}

int PlainEditor::LinesOf(const QTextBlock& block) const {
    // Asking for a block's rectangle lays it out when it is not yet.
    m_Edit->document()->documentLayout()->blockBoundingRect(block);
    // At least 1, so a block whose layout has no line still counts as one.
    return std::max(1, block.layout()->lineCount());
}

bool PlainEditor::Wraps() const {
    return m_Edit->lineWrapMode() != QPlainTextEdit::NoWrap;
}

// Lines that do not wrap are the text's lines, whatever blocks show them.
int PlainEditor::LineCount() const {
    if (!Wraps())
        return LongLines::Lines(*m_Edit->document());
    // With wrap, each block adds its laid-out lines, and every block is laid out on the way.
    int lines = 0;
    for (QTextBlock block = m_Edit->document()->begin(); block.isValid(); block = block.next())
        lines += LinesOf(block);
    return lines;
}

int PlainEditor::LineFromChar(int position) const {
    // A negative position stands for the selection start.
    const int editorPosition =
        position < 0 ? m_Edit->textCursor().selectionStart()
                     : LongLines::ToDocument(*m_Edit->document(),
                                             CrLfText::ToEditorPosition(Raw(), position));
    const QTextBlock target = m_Edit->document()->findBlock(editorPosition);
    if (!Wraps())
        return LongLines::LineOf(target.isValid() ? target : m_Edit->document()->lastBlock());
    int lines = 0;
    // Lines of every block before the target, then the target's own line within it.
    for (QTextBlock block = m_Edit->document()->begin(); block.isValid() && block != target;
         block = block.next())
        lines += LinesOf(block);
    if (!target.isValid())
        return std::max(0, lines - 1);
    // Lays the target out so lineForTextPosition has lines to look in.
    LinesOf(target);
    const QTextLine line = target.layout()->lineForTextPosition(editorPosition - target.position());
    return lines + (line.isValid() ? line.lineNumber() : 0);
}

QString PlainEditor::LineText(int index) const {
    if (!Wraps())
        return LongLines::Line(*m_Edit->document(), index);
    for (QTextBlock block = m_Edit->document()->begin(); block.isValid(); block = block.next()) {
        const int lines = LinesOf(block);
        if (index < lines) {
            const QTextLine line = block.layout()->lineAt(index);
            if (!line.isValid())
                return block.text();
            return block.text().mid(line.textStart(), line.textLength());
        }
        index -= lines;
    }
    // An index past the last line gives an empty string.
    return {};
}

int PlainEditor::FirstVisibleLine() const {
    const int shown = m_Edit->verticalScrollBar()->value();
    // The vertical bar's value is the first shown line as the box counts lines; with wrap that is
    // the answer, and without it the block at that line gives its text line through LineOf.
    return Wraps() ? shown : LongLines::LineOf(m_Edit->document()->findBlockByLineNumber(shown));
}

int PlainEditor::CharAtBottomRight() const {
    const QWidget* viewport = m_Edit->viewport();
    // The character under the viewport's bottom-right pixel, turned into an interface position.
    const QTextCursor cursor =
        m_Edit->cursorForPosition(QPoint(viewport->width() - 1, viewport->height() - 1));
    return CrLfText::ToInterfacePosition(Raw(),
                                         LongLines::ToText(*m_Edit->document(), cursor.position()));
}

int PlainEditor::TextAreaHeight() const {
    return m_Edit->viewport()->height();
}

QScrollBar* PlainEditor::Bar(Qt::Orientation orientation) const {
    return orientation == Qt::Horizontal ? m_Edit->horizontalScrollBar()
                                         : m_Edit->verticalScrollBar();
}

bool PlainEditor::CanUndo() const {
    return m_Edit->document()->isUndoAvailable();
}

void PlainEditor::Undo() {
    m_Edit->undo();
}

void PlainEditor::ClearUndo() {
    m_Edit->document()->clearUndoRedoStacks();
}

bool PlainEditor::Modified() const {
    return m_Edit->document()->isModified();
}

void PlainEditor::SetModified(bool modified) {
    m_Edit->document()->setModified(modified);
}

std::optional<PreparedText::Style> PlainEditor::PreparedStyle() const {
    const QTextDocument* document = m_Edit->document();
    return PreparedText::Style{document->defaultFont(), document->defaultTextOption()};
}

bool PlainEditor::TakePrepared(std::unique_ptr<QTextDocument>& document) {
    QTextDocument* old = m_Edit->document();
    // The box's own first document goes with the change; one taken before goes here.
    const bool taken = old->parent() == m_Edit;
    // The new document is parented to the box, so it lives and dies with it.
    document->setParent(m_Edit);
    m_Edit->setDocument(document.release());
    if (taken)
        delete old;
    // Every document is taken.
    return true;
}

std::unique_ptr<QTextDocument> PlainEditor::GiveDocument() {
    std::unique_ptr<QTextDocument> given(m_Edit->document());
    // Unparented first: the change deletes the box's own first document.
    given->setParent(nullptr);
    // The box is left an empty document of the same font and options, made on the box's thread.
    std::unique_ptr<QTextDocument> empty =
        PreparedText::Make(QString(), *PreparedStyle(), m_Edit->thread());
    empty->setParent(m_Edit);
    m_Edit->setDocument(empty.release());
    // With no thread, no thread's events reach the given document while it is away from the box.
    given->moveToThread(nullptr);
    return given;
}

void PlainEditor::ScrollToCaret() {
    m_Edit->ensureCursorVisible();
}

} // namespace Lumitext
