#pragma once

#include <QString>
#include <QStringView>

class QKeyEvent;
class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace Lumitext {

// A multi-line box lays a line out as one block, whole, whenever it shows or changes it: a line
// of a megabyte holds the window for seconds. Such a line is shown in blocks of its own, split
// after a blank or a '>' near the cut. A split is no character of the text: the text read back,
// copied and counted leaves it out, and a key that would delete it deletes the character
// beyond it.
class LongLines {
public:
    // The longest block a line is shown in.
    static constexpr qsizetype kBlock = 2000;

    // Whether editor text (one break per line) holds a line longer than a block.
    static bool Has(QStringView text);
    // Replaces the document's text by editor text; no undo step.
    static void Fill(QTextDocument& document, const QString& text);
    // Inserts editor text over the cursor's selection, as one undo step.
    static void Insert(QTextCursor& cursor, const QString& text);
    // Runs a key that would meet a split (Enter in a split line, Backspace just after a split
    // or a block, Delete just before one) as it acts on the text, the cursor left where the
    // box's caret goes; false for any other key.
    static bool Key(QTextCursor& cursor, const QKeyEvent& key);
    // Moves the cursor for Left or Right (with Shift, the selection) that would cross a split,
    // so the key moves one character of the text; false for any other key or place.
    static bool Move(QTextCursor& cursor, const QKeyEvent& key);

    // Whether any line of the document was split.
    static bool Split(const QTextDocument& document);
    // The document's raw text (a paragraph separator per break), the splits left out.
    static QString Raw(const QTextDocument& document);
    // Text read from the document from position on, one character a position, the splits in
    // it left out.
    static QString WithoutSplits(const QTextDocument& document, int position, const QString& text);
    // A position in the document as a position in its text, and back.
    static int ToText(const QTextDocument& document, int position);
    static int ToDocument(const QTextDocument& document, int position);

    // The text's lines, each one block and the blocks that continue it: their count, the line
    // a block shows part of (from 0), and a line's text.
    static int Lines(const QTextDocument& document);
    static int LineOf(const QTextBlock& block);
    static QString Line(const QTextDocument& document, int index);

private:
    static bool Continues(const QTextBlock& block);
    static void JoinBlocks(QTextCursor& cursor, bool backward);
    static void InsertLine(QTextCursor& cursor, QStringView line);
};

} // namespace Lumitext
