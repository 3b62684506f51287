/*
 * Splits text lines longer than kBlock into several document blocks and hides the splits again.
 * Each block after a line's first carries a block property, and a document property records that a
 * split was made, so unsplit documents skip every walk. Key and Move make editing keys treat a
 * split as absent; the readers give text, positions and line numbers as if each line were whole.
 */
#include "unitext/LongLines.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace Lumitext {
namespace {

// Marks a block that goes on with the line of the block before it.
constexpr int kContinues = QTextFormat::UserProperty + 0x4c4c;
constexpr char kSplitName[] = "LongLinesSplit";

// The typed line feed and the separator between blocks in raw text both end a line.
bool IsBreak(QChar c) {
    return c == u'\n' || c == QChar::ParagraphSeparator;
}

qsizetype NextBreak(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i)
        if (IsBreak(text[i]))
            return i;
    return -1;
}

// Where the block from `at` on ends: after a blank or a '>' in its last quarter, else at its
// full length, never inside a surrogate pair.
qsizetype Cut(QStringView line, qsizetype at) {
    // Say kBlock were 100: from 0 in a 250-character line, end is 100, the scan tries cuts at 100
    // down to 76, and without a blank or '>' there the cut is 100, or 99 if the characters at 99
    // and 100 form a surrogate pair.
    const qsizetype end = at + LongLines::kBlock;
    if (end >= line.size())
        return line.size();
    for (qsizetype i = end; i > end - LongLines::kBlock / 4; --i)
        if (line[i - 1] == u' ' || line[i - 1] == u'>')
            return i;
    return line[end - 1].isHighSurrogate() && line[end].isLowSurrogate() ? end - 1 : end;
}

QTextBlockFormat ContinuedFormat() {
    QTextBlockFormat format;
    format.setProperty(kContinues, true);
    return format;
}

} // namespace

bool LongLines::Has(QStringView text) {
    qsizetype start = 0;
    // Using <= also checks the empty line after a trailing break; a line of exactly kBlock
    // characters is not long.
    while (start <= text.size()) {
        const qsizetype end = NextBreak(text, start);
        if ((end < 0 ? text.size() : end) - start > kBlock)
            return true;
        if (end < 0)
            return false;
        start = end + 1;
    }
    return false;
}

void LongLines::Fill(QTextDocument& document, const QString& text) {
    if (!Has(text))
        return document.setPlainText(text);
    // Undo is off during the fill and restored after, so the pieces' inserts leave no undo steps.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.setPlainText(QString());
    QTextCursor cursor(&document);
    Insert(cursor, text);
    document.setUndoRedoEnabled(undo);
}

void LongLines::Insert(QTextCursor& cursor, const QString& text) {
    // A break typed into a split line must not take the split's mark along.
    if (!Has(text) && !Continues(cursor.block()))
        return cursor.insertText(text);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QStringView view(text);
    for (qsizetype start = 0;;) {
        const qsizetype end = NextBreak(view, start);
        InsertLine(cursor, view.mid(start, (end < 0 ? view.size() : end) - start));
        if (end < 0)
            break;
        // A real break opens a block with a default format, so it carries no continuation mark.
        cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
        start = end + 1;
    }
    cursor.endEditBlock();
}

void LongLines::InsertLine(QTextCursor& cursor, QStringView line) {
    for (qsizetype start = 0;;) {
        const qsizetype end = Cut(line, start);
        cursor.insertText(line.mid(start, end - start).toString());
        if (end >= line.size())
            return;
        // Marked before the first continued block is made, so Split holds from then on.
        cursor.document()->setProperty(kSplitName, true);
        cursor.insertBlock(ContinuedFormat(), cursor.charFormat());
        start = end;
    }
}

// True when it has carried out the key itself; false leaves the key to the editor.
bool LongLines::Key(QTextCursor& cursor, const QKeyEvent& key) {
    if (!Split(*cursor.document()))
        return false;
    if (key.matches(QKeySequence::InsertParagraphSeparator)) {
        // At a split the line breaks there: the block after it starts a line of its own.
        if (!cursor.hasSelection()) {
            // At a split Enter only clears the next block's mark, turning the split into a real
            // break instead of adding an empty line.
            while (cursor.atBlockEnd() && Continues(cursor.block().next()))
                cursor.movePosition(QTextCursor::NextBlock);
            if (cursor.atBlockStart() && Continues(cursor.block())) {
                QTextBlockFormat format = cursor.blockFormat();
                format.clearProperty(kContinues);
                cursor.setBlockFormat(format);
                return true;
            }
        }
        cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
        return true;
    }
    if (cursor.hasSelection())
        return false;
    // Backspace counts with Shift held but not with Ctrl, Alt or Meta.
    const bool backspace =
        key.key() == Qt::Key_Backspace && !(key.modifiers() & ~Qt::ShiftModifier);
    if (backspace && cursor.atBlockStart()) {
        // One step back from a continued block's start reaches the end of the block before, so
        // this walks over every split to the real character before it; at a real line start the
        // lines are joined.
        while (cursor.atBlockStart() && Continues(cursor.block()))
            cursor.setPosition(cursor.position() - 1);
        if (!cursor.atBlockStart())
            cursor.deletePreviousChar();
        else if (cursor.block().previous().isValid())
            JoinBlocks(cursor, true);
        return true;
    }
    if (key.matches(QKeySequence::Delete) && cursor.atBlockEnd()) {
        // The same as Backspace, forward.
        while (cursor.atBlockEnd() && Continues(cursor.block().next()))
            cursor.setPosition(cursor.position() + 1);
        if (!cursor.atBlockEnd())
            cursor.deleteChar();
        else if (cursor.block().next().isValid())
            JoinBlocks(cursor, false);
        return true;
    }
    return false;
}

// Qt gives two blocks joined the format of the later one when the earlier is empty: an empty
// block that continues a line would take its split along.
void LongLines::JoinBlocks(QTextCursor& cursor, bool backward) {
    // The earlier format is saved and set again after the join, inside one undo step.
    const QTextBlockFormat earlier =
        (backward ? cursor.block().previous() : cursor.block()).blockFormat();
    cursor.beginEditBlock();
    if (backward)
        cursor.deletePreviousChar();
    else
        cursor.deleteChar();
    cursor.setBlockFormat(earlier);
    cursor.endEditBlock();
}

// One Left or Right press crosses a split as one character: the loop reaches the continued block's
// start and the last step passes its first character.
bool LongLines::Move(QTextCursor& cursor, const QKeyEvent& key) {
    if (!Split(*cursor.document()))
        return false;
    const bool select =
        key.matches(QKeySequence::SelectNextChar) || key.matches(QKeySequence::SelectPreviousChar);
    const bool right =
        key.matches(QKeySequence::MoveToNextChar) || key.matches(QKeySequence::SelectNextChar);
    if ((!select && !right && !key.matches(QKeySequence::MoveToPreviousChar)) ||
        (!select && cursor.hasSelection()))
        return false;
    // Right goes on in the text of a left-to-right line, back in a right-to-left one.
    const bool forward = right != (cursor.block().textDirection() == Qt::RightToLeft);
    const auto atSplit = [&cursor, forward] {
        return forward ? cursor.atBlockEnd() && Continues(cursor.block().next())
                       : cursor.atBlockStart() && Continues(cursor.block());
    };
    if (!atSplit())
        return false;
    const auto step = forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter;
    const auto mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    while (atSplit())
        cursor.movePosition(step, mode);
    cursor.movePosition(step, mode);
    return true;
}

// A block past either end counts as not continuing, so callers pass next() or previous()
// unchecked.
bool LongLines::Continues(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().boolProperty(kContinues);
}

bool LongLines::Split(const QTextDocument& document) {
    return document.property(kSplitName).toBool();
}

// Raw text separates blocks with a paragraph separator; the one before each continued block is
// removed.
QString LongLines::Raw(const QTextDocument& document) {
    return WithoutSplits(document, 0, document.toRawText());
}

// Blocks "ab" at 0 and continued "cd" at 3 give raw text "ab", separator, "cd"; with position 0
// the split is 3 - 1 - 0 = 2, so the result is "abcd".
QString LongLines::WithoutSplits(const QTextDocument& document, int position, const QString& text) {
    if (!Split(document))
        return text;
    QString kept;
    kept.reserve(text.size());
    qsizetype from = 0;
    const int end = position + int(text.size());
    for (QTextBlock block = document.findBlock(position);
         block.isValid() && block.position() <= end; block = block.next()) {
        // The split is the break just before the block.
        const qsizetype split = block.position() - 1 - position;
        if (!Continues(block) || split < from || split >= text.size())
            continue;
        kept.append(QStringView(text).mid(from, split - from));
        from = split + 1;
    }
    kept.append(QStringView(text).mid(from));
    return kept;
}

// Each continued block starting at or before the position removes one separator; in the "ab"/"cd"
// document, position 4 ('d') gives 3.
int LongLines::ToText(const QTextDocument& document, int position) {
    if (!Split(document))
        return position;
    int splits = 0;
    for (QTextBlock block = document.begin(); block.isValid() && block.position() <= position;
         block = block.next())
        splits += Continues(block) ? 1 : 0;
    return position - splits;
}

int LongLines::ToDocument(const QTextDocument& document, int position) {
    if (!Split(document))
        return position;
    int splits = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        splits += Continues(block) ? 1 : 0;
        // In the "ab"/"cd" document text 3 finds "cd", which starts at text 2, and gives 3 + 1 =
        // 4; text 2 stays at the end of "ab".
        const int start = block.position() - splits;
        if (position <= start + block.length() - 1)
            return block.position() + std::max(0, position - start);
    }
    return std::max(0, document.characterCount() - 1);
}

int LongLines::Lines(const QTextDocument& document) {
    int lines = document.blockCount();
    if (Split(document))
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            lines -= Continues(block) ? 1 : 0;
    return lines;
}

int LongLines::LineOf(const QTextBlock& block) {
    if (!block.isValid())
        return 0;
    int line = block.blockNumber();
    if (Split(*block.document()))
        for (QTextBlock before = block; before.isValid(); before = before.previous())
            line -= Continues(before) ? 1 : 0;
    return line;
}

QString LongLines::Line(const QTextDocument& document, int index) {
    if (!Split(document))
        return document.findBlockByNumber(index).text();
    // Finds the index-th block that does not continue a line, then appends the blocks that
    // continue it.
    QTextBlock block = document.begin();
    for (int line = 0; block.isValid(); block = block.next())
        if (!Continues(block) && line++ == index)
            break;
    QString text = block.text();
    for (block = block.next(); Continues(block); block = block.next())
        text += block.text();
    return text;
}

} // namespace Lumitext
