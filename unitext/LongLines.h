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
    // Runs a key that would meet a split (Enter in a split line, Backspace just after a split,
    // Delete just before one) as it acts on the text; false for any other key.
    static bool Key(QTextCursor cursor, const QKeyEvent& key);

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

private:
    static bool Continues(const QTextBlock& block);
    static void InsertLine(QTextCursor& cursor, QStringView line);
};

} // namespace Lumitext
