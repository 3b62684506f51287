// The box's properties and methods as hosts use them.
#include "BoxForm.h"

#include "unitext/LongLines.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>

using Lumitext::UniText;

TEST(UniTextLines, GetLineByNumberCaretAndFromTheEnd) {
    BoxForm form(true);
    form.box->Text("one\r\ntwo\r\nthree");
    // "one\r\n" takes offsets 0 to 4, so offset 6 is the second character of "two".
    form.box->SetSel(6, 6); // in "two"
    const struct {
        int line;
        int max;
        QString text;
    } cases[] = {
        {1, 1024, "one"},  {3, 1024, "three"}, {0, 1024, "two"}, {-1, 1024, "two"},
        {-2, 1024, "one"}, {-3, 1024, ""},     {4, 1024, ""},    {3, 2, "th"},
        {1, 0, ""},        {1, -5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form.box->GetLine(c.line, c.max), c.text) << c.line << " " << c.max;
    EXPECT_EQ(form.box->Lines(), 3);
    // Line() is zero-based: the caret in "two" gives 1.
    EXPECT_EQ(form.box->Line(), 1);
    form.box->SetSel(2, 12);
    EXPECT_EQ(form.box->Line(Lumitext::SelectionPosition::SelectionEnd), 2);
}

TEST(UniTextLines, WrappedLinesCountAsShown) {
    // At 120 pixels wide with only a vertical bar, the words wrap onto several shown lines.
    BoxForm form(true, Lumitext::ScrollBarsValue::Vertical, QSize(120, 200));
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    form.box->Text(words);
    const int lines = form.box->Lines();
    EXPECT_GT(lines, 2);
    QString joined;
    // Joining every shown line gives the words back exactly, so wrapped lines come back with no
    // break added and no character lost.
    for (int line = 1; line <= lines; ++line)
        joined += form.box->GetLine(line);
    EXPECT_EQ(joined, words);
    // Without the vertical bar alone, lines do not wrap.
    form.box->ScrollBars(Lumitext::ScrollBarsValue::Both);
    EXPECT_EQ(form.box->Lines(), 1);
    EXPECT_EQ(form.box->Text(), words);
}

TEST(UniTextLines, VisibleLinesAndLineHeight) {
    BoxForm form(true, Lumitext::ScrollBarsValue::Vertical, QSize(200, 100));
    EXPECT_EQ(form.box->LineHeight(), 0) << "an empty box has one line";
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    form.box->Text(lines.join("\r\n"));
    // Pending events run first so that the layout is current before visible lines are measured.
    QApplication::processEvents();
    EXPECT_EQ(form.box->FirstVisibleLine(), 0);
    const int last = form.box->LastVisibleLine();
    EXPECT_GT(last, 1);
    EXPECT_LT(last, 40);
    const int height = form.box->LineHeight();
    EXPECT_GT(height, 5);
    EXPECT_LT(height, 40);
    // Scrolling by 10 moves both the first and the last visible line by exactly 10, so the number
    // of lines on the page stays the same.
    form.box->ScrollVertical(10);
    QApplication::processEvents();
    EXPECT_EQ(form.box->FirstVisibleLine(), 10);
    EXPECT_EQ(form.box->LastVisibleLine(), last + 10);
}

TEST(UniTextText, CrLfCountsAsTwoCharacters) {
    for (bool multiLine : {true, false}) {
        BoxForm form(multiLine);
        form.box->Text("ab\r\ncd");
        // Length counts "\r\n" as 2, so "ab\r\ncd" is 6 long and offsets 4 to 6 select "cd" in
        // both kinds of box.
        EXPECT_EQ(form.box->Length(), 6) << multiLine;
        form.box->SetSel(4, 6);
        EXPECT_EQ(form.box->SelText(), "cd") << multiLine;
        EXPECT_EQ(form.box->SelStart(), 4);
        EXPECT_EQ(form.box->SelLength(), 2);
        EXPECT_EQ(form.box->Text(), "ab\r\ncd") << multiLine;
    }
    BoxForm form(true);
    // A lone "\r" and a lone "\n" each become "\r\n".
    form.box->Text("a\rb\nc\r\nd");
    EXPECT_EQ(form.box->Text(), "a\r\nb\r\nc\r\nd");
    // Offsets 1 to 3 cover exactly the two characters of the first break.
    form.box->SetSel(1, 3);
    EXPECT_EQ(form.box->SelText(), "\r\n");
    form.box->SelText("-\r\n-");
    EXPECT_EQ(form.box->Text(), "a-\r\n-b\r\nc\r\nd");
    // The no-break space stays U+00A0 instead of becoming a plain space.
    form.box->Text(QStringLiteral("non\u00A0breaking"));
    EXPECT_EQ(form.box->Text(), QStringLiteral("non\u00A0breaking"));
}

TEST(UniTextText, SelTextOfTwoOfFour) {
    BoxForm form(false);
    form.box->Text("wxyz");
    form.box->SetSel(1, 3);
    EXPECT_EQ(form.box->SelText(), "xy");
    // An empty selection at offset 2 reads as empty, and SelText inserts there, between x and y.
    form.box->SetSel(2, 2);
    EXPECT_EQ(form.box->SelText(), "");
    form.box->SelText("--");
    EXPECT_EQ(form.box->Text(), "wx--yz");
    EXPECT_TRUE(form.box->CanUndo());
    // One Undo removes the whole two-character insertion.
    form.box->Undo();
    EXPECT_EQ(form.box->Text(), "wxyz");
}

TEST(UniTextText, NoBoxLimitUnlessSet) {
    const struct {
        int set;
        int read;
    } cases[] = {{0, 0}, {-1, 0}, {50, 50}};
    for (bool multiLine : {false, true}) {
        for (const auto& c : cases) {
            BoxForm form(multiLine);
            form.box->MaxLength(c.set);
            EXPECT_EQ(form.box->MaxLength(), c.read) << c.set;
        }
        BoxForm form(multiLine);
        const QString longText(40000, QChar('x'));
        // Code can set 40000 characters, and typing two more at the start still goes in.
        form.box->Text(longText);
        EXPECT_EQ(form.box->Length(), 40000) << "no 32767 limit";
        form.box->SetSel(0, 0);
        QTest::keyClicks(form.box->EditWidget(), "ab");
        EXPECT_EQ(form.box->Length(), 40002);
    }
}

TEST(UniTextText, MaxLengthLimitsTypingAndPastingNotCode) {
    for (bool multiLine : {false, true}) {
        BoxForm form(multiLine);
        form.box->MaxLength(5);
        form.box->Text("abcdefgh");
        EXPECT_EQ(form.box->Text(), "abcdefgh") << "code sets what it likes";
        form.box->Text("abc");
        form.box->SetSel(3, 3);
        // With a limit of 5 after "abc", only "xy" of the typed "xyz" fits.
        QTest::keyClicks(form.box->EditWidget(), "xyz");
        EXPECT_EQ(form.box->Text(), "abcxy") << multiLine;
        form.box->SetSel(1, 2);
        // Text "abcxy" is 5 long. Replacing the one selected "b" frees one place, so only "1" of
        // "1234" goes in.
        form.box->SelText("1234");
        EXPECT_EQ(form.box->Text(), "a1cxy") << multiLine;
        QApplication::clipboard()->setText("PQRS");
        // Selecting "a1" frees two places, so the pasted "PQRS" is cut to "PQ".
        form.box->SetSel(0, 2);
        QTest::keyClick(form.box->EditWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.box->Text(), "PQcxy") << multiLine;
    }
}

// What does not fit is cut before a character, never inside one or inside a line break.
TEST(UniTextText, MaxLengthKeepsCharactersAndBreaksWhole) {
    const QString emoji = QStringLiteral("\U0001F600");
    for (bool multiLine : {false, true}) {
        BoxForm form(multiLine);
        form.box->MaxLength(3);
        form.box->Text("ab");
        // Text "ab" under a limit of 3 leaves one place. The emoji needs two UTF-16 units, so the
        // cut falls before it, and the "x" after it is dropped as well.
        form.box->SetSel(2, 2);
        QApplication::clipboard()->setText(emoji + u'x');
        QTest::keyClick(form.box->EditWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.box->Text(), "ab") << multiLine;
        form.box->SetSel(2, 2);
        form.box->SelText(emoji);
        EXPECT_EQ(form.box->Text(), "ab") << multiLine;
        // Text "a" leaves two places: the emoji's pair fits, and the "x" does not.
        form.box->Text("a");
        form.box->SetSel(1, 1);
        form.box->SelText(emoji + u'x');
        EXPECT_EQ(form.box->Text(), u'a' + emoji) << multiLine;
    }
    BoxForm line(false);
    line.box->MaxLength(3);
    line.box->Text("a");
    line.box->SetSel(1, 1);
    // With two places free after "a", only "b" goes in; neither the break nor the "z" after it
    // does.
    QApplication::clipboard()->setText("b\r\nz");
    QTest::keyClick(line.box->EditWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line.box->Text().toStdString(), "ab");
    BoxForm form(true);
    form.box->MaxLength(4);
    form.box->Text("ab");
    form.box->SetSel(2, 2);
    // A limit of 4 after "ab" leaves two places. "c" takes one, and the break would need two, so
    // "d" is lost as well.
    form.box->SelText("c\r\nd");
    EXPECT_EQ(form.box->Text(), "abc") << "the break takes two of the limit";
}

TEST(UniTextRecreation, PasswordCharKeepsOrChangesTheEditor) {
    BoxForm form(false);
    form.box->Text("secret");
    // hWnd identifies the current editor, so a new value means the editor was replaced.
    const int plain = form.box->hWnd();
    EXPECT_NE(plain, 0);
    form.box->PasswordChar("");
    EXPECT_EQ(form.box->hWnd(), plain) << "empty on empty changes nothing";
    // Only the first character of "*#" is kept. Turning the mask on replaces the editor with a
    // line edit in password mode.
    form.box->PasswordChar("*#");
    EXPECT_EQ(form.box->PasswordChar(), "*");
    const int masked = form.box->hWnd();
    EXPECT_NE(masked, plain);
    auto* edit = qobject_cast<QLineEdit*>(form.box->EditWidget());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->displayText(), "******");
    form.box->PasswordChar("#");
    EXPECT_EQ(form.box->hWnd(), masked) << "one character to another";
    EXPECT_EQ(edit->displayText(), "######");
    form.box->PasswordChar("#");
    EXPECT_EQ(form.box->hWnd(), masked);
    // Clearing the mask replaces the editor again, and the text survives each replacement.
    form.box->PasswordChar("");
    EXPECT_NE(form.box->hWnd(), masked);
    EXPECT_EQ(form.box->PasswordChar(), "");
    EXPECT_EQ(form.box->Text(), "secret");
}

TEST(UniTextRecreation, SelectionAndScrollSurviveAndFontChangesOnce) {
    BoxForm form(true, Lumitext::ScrollBarsValue::Vertical, QSize(200, 80));
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("row %1").arg(i);
    form.box->Text(lines.join("\r\n"));
    form.box->SetSel(3, 7);
    form.box->ScrollVertical(5);
    QApplication::processEvents();
    ASSERT_EQ(form.box->ScrollVertical(), 5);
    QSignalSpy fontChanged(form.box, &UniText::FontChanged);
    QSignalSpy scrolled(form.box, &UniText::Scroll);
    const int before = form.box->hWnd();
    // HideSelection is among the properties that re-create the editor.
    form.box->HideSelection(false);
    QApplication::processEvents();
    EXPECT_NE(form.box->hWnd(), before);
    EXPECT_EQ(fontChanged.count(), 1);
    int start = -1;
    int end = -1;
    // The new editor gets the old selection 3 to 7 and vertical position 5. Restoring the position
    // emits one vertical Scroll.
    form.box->GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(form.box->ScrollVertical(), 5);
    ASSERT_EQ(scrolled.count(), 1) << "the restored position reports a scroll";
    EXPECT_EQ(scrolled.at(0).at(0).toInt(), Lumitext::ScrollDirection::Vertical);
    // Each re-creating property raises FontChanged once; the same value re-creates nothing.
    fontChanged.clear();
    // The second Locked(true) changes nothing. Locked, RightToLeft, Alignment, Appearance and
    // MultiLine each re-create the editor once, which gives five signals.
    form.box->Locked(true);
    form.box->Locked(true);
    form.box->RightToLeft(true);
    form.box->Alignment(2);
    form.box->Appearance(1);
    form.box->MultiLine(false);
    EXPECT_EQ(fontChanged.count(), 5);
    // After MultiLine(false), Alignment(1) is refused, so nothing is re-created and no signal
    // follows.
    form.box->Alignment(1);
    EXPECT_EQ(form.box->Alignment(), 2) << "a single-line box keeps its alignment";
    EXPECT_EQ(fontChanged.count(), 5);
    // FontBold raises FontChanged and reaches the editor's own font.
    form.box->FontBold(true);
    EXPECT_EQ(fontChanged.count(), 6);
    EXPECT_TRUE(form.box->EditWidget()->font().bold());
}

TEST(UniTextRecreation, ScrollBarsOffDropsThePosition) {
    BoxForm form(true, Lumitext::ScrollBarsValue::Vertical, QSize(200, 80));
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("row %1").arg(i);
    form.box->Text(lines.join("\r\n"));
    form.box->ScrollVertical(5);
    QApplication::processEvents();
    // Turning the bars off re-creates the editor at the top, and ScrollVertical then reads 0.
    form.box->ScrollBars(0);
    QApplication::processEvents();
    EXPECT_EQ(form.box->FirstVisibleLine(), 0);
    EXPECT_EQ(form.box->ScrollVertical(), 0);
    form.box->ScrollVertical(3);
    EXPECT_EQ(form.box->FirstVisibleLine(), 0) << "no bar, no scroll";
}

TEST(UniTextEvents, CodeSetTextRaisesChangeOnlyInASingleLineBox) {
    for (bool multiLine : {false, true}) {
        BoxForm form(multiLine);
        QSignalSpy changed(form.box, &UniText::Change);
        QSignalSpy updated(form.box, &UniText::Update);
        // Setting text by code raises Change and Update once each in a single-line box, and
        // neither in a multi-line box.
        form.box->Text("by code");
        EXPECT_EQ(changed.count(), multiLine ? 0 : 1) << multiLine;
        EXPECT_EQ(updated.count(), multiLine ? 0 : 1) << multiLine;
        // Re-creating the editor is no change either.
        form.box->Locked(true);
        form.box->Locked(false);
        EXPECT_EQ(changed.count(), multiLine ? 0 : 1) << multiLine;
        // Edits raise it in both kinds: typing, SelText, paste, Undo.
        changed.clear();
        form.box->SetSel(0, 0);
        QTest::keyClick(form.box->EditWidget(), Qt::Key_A);
        EXPECT_EQ(changed.count(), 1) << multiLine;
        form.box->SelText("x");
        EXPECT_EQ(changed.count(), 2) << multiLine;
        QApplication::clipboard()->setText("p");
        QTest::keyClick(form.box->EditWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(changed.count(), 3) << multiLine;
        // Undo may raise more than one Change, hence at least 4.
        form.box->Undo();
        EXPECT_GE(changed.count(), 4) << multiLine;
        // No events while UseEvents is off.
        form.box->UseEvents(false);
        const auto count = changed.count();
        QTest::keyClick(form.box->EditWidget(), Qt::Key_B);
        EXPECT_EQ(changed.count(), count);
    }
}

TEST(UniTextProperties, SettersThatActOnlyOnChange) {
    BoxForm form(false);
    QSignalSpy fontChanged(form.box, &UniText::FontChanged);
    form.box->Enabled(true);
    EXPECT_TRUE(form.box->isEnabled());
    form.box->Enabled(false);
    EXPECT_FALSE(form.box->Enabled());
    EXPECT_FALSE(form.box->isEnabled());
    // The stored value stays the system colour, while the editor's base colour is taken from the
    // application palette's Button colour.
    form.box->BackColor(Lumitext::OleColor::ButtonFace);
    EXPECT_EQ(form.box->BackColor(), Lumitext::OleColor::ButtonFace) << "kept unresolved";
    EXPECT_EQ(form.box->EditWidget()->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Button));
    // 0x0000FF shows as red, so the lowest byte is red, in the order 0x00BBGGRR.
    form.box->ForeColor(0x0000FF);
    EXPECT_EQ(form.box->EditWidget()->palette().color(QPalette::Active, QPalette::Text),
              QColor(255, 0, 0));
    const int editor = form.box->hWnd();
    form.box->BorderStyle(1); // classic: the editor is only placed again
    EXPECT_EQ(form.box->hWnd(), editor);
    EXPECT_EQ(fontChanged.count(), 0);
    // Properties reach the box by name, as hosts call them.
    EXPECT_TRUE(form.box->setProperty("Text", "named"));
    EXPECT_EQ(form.box->property("Text").toString(), "named");
    EXPECT_EQ(form.box->property("hWnd").toInt(), editor);
}

TEST(UniTextProperties, ModifiedAndUndoFollowTheEditor) {
    for (bool multiLine : {false, true}) {
        BoxForm form(multiLine);
        form.box->Text("start");
        EXPECT_FALSE(form.box->Modified());
        EXPECT_FALSE(form.box->CanUndo());
        // After Text, the insertion lands at offset 0, giving "+start".
        form.box->SelText("+");
        EXPECT_TRUE(form.box->CanUndo());
        form.box->Modified(true);
        EXPECT_TRUE(form.box->Modified());
        // ClearUndo empties the undo history but leaves Modified set.
        form.box->ClearUndo();
        EXPECT_FALSE(form.box->CanUndo()) << multiLine;
        EXPECT_TRUE(form.box->Modified()) << multiLine;
        EXPECT_EQ(form.box->Text(), "+start");
    }
}

// A text made into its document on another thread shows as text set by code: no edit, the
// box's font, and what the user types afterwards is an edit of its own that undoes alone.
TEST(UniTextText, APreparedTextShowsAsTextSetByCode) {
    BoxForm form(true);
    // The size is set before PreparedStyle is taken, so the style carries 14 points to the worker
    // thread.
    form.box->FontSize(14);
    for (int round = 0; round < 2; ++round) { // the second replaces a prepared one
        SCOPED_TRACE(round);
        const QString text = QStringLiteral("<p>one</p>\r\n<p>two %1</p>").arg(round);
        const auto style = form.box->PreparedStyle();
        ASSERT_TRUE(style.has_value());
        std::unique_ptr<QTextDocument> document;
        // The document is built on another thread and given the box's thread. The wait allows up
        // to 60 seconds before the test fails.
        QThread* maker = QThread::create(
            [&] { document = Lumitext::PreparedText::Make(text, *style, form.box->thread()); });
        maker->start();
        ASSERT_TRUE(maker->wait(60000));
        delete maker;
        QSignalSpy changed(form.box, &UniText::Change);
        // Taking the document in counts as text set by code: no Change, and Modified stays false.
        ASSERT_TRUE(form.box->TakePrepared(document));
        EXPECT_EQ(form.box->Text(), text);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(form.box->Modified());
        auto* edit = qobject_cast<QPlainTextEdit*>(form.box->EditWidget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->document()->defaultFont().pointSize(), 14);
        form.box->SetSel(0, 0);
        // Typing afterwards raises exactly one Change, and Undo removes only the "x", keeping the
        // prepared text.
        QTest::keyClicks(edit, QStringLiteral("x"));
        EXPECT_EQ(form.box->Text(), u'x' + text);
        EXPECT_TRUE(form.box->Modified());
        EXPECT_EQ(changed.count(), 1);
        form.box->Undo();
        EXPECT_EQ(form.box->Text(), text);
    }
    BoxForm single(false);
    // A single-line box offers no prepared style.
    EXPECT_FALSE(single.box->PreparedStyle().has_value());
}

// A line longer than a block is shown in blocks of its own (a megabyte laid out whole holds the
// window for seconds), yet what is read back, counted, copied and edited is the line itself.
TEST(UniTextText, ALongLineIsShownInBlocksAndReadBackWhole) {
    QString line;
    // The first part mixes tags, emoji and no-break spaces; the run of 'y' that follows offers no
    // split point.
    for (int i = 0; line.size() < 3 * Lumitext::LongLines::kBlock; ++i)
        line += QStringLiteral("<p class=\"x\">Wort %1 \U0001F600\u00A0und</p>").arg(i);
    line += QString(3 * Lumitext::LongLines::kBlock, u'y'); // no place to split at
    const QString text = QStringLiteral("head\r\n") + line + QStringLiteral("\r\ntail");
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared);
        BoxForm form(true, 2, QSize(400, 200));
        auto* edit = qobject_cast<QPlainTextEdit*>(form.box->EditWidget());
        ASSERT_NE(edit, nullptr);
        if (prepared) {
            std::unique_ptr<QTextDocument> document =
                Lumitext::PreparedText::Make(text, *form.box->PreparedStyle(), form.box->thread());
            ASSERT_TRUE(form.box->TakePrepared(document));
        } else {
            form.box->Text(text);
        }
        EXPECT_FALSE(form.box->Modified());
        // More than 6 blocks: head, tail, and several pieces of the long line.
        EXPECT_GT(edit->blockCount(), 6);
        // QTextBlock::length counts the block separator, hence the minus 1.
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
            EXPECT_LE(block.length() - 1, Lumitext::LongLines::kBlock);
        EXPECT_EQ(form.box->Text(), text);
        EXPECT_EQ(form.box->Length(), text.size());
        // Where the line's first split is, and a stretch over it.
        const int split = 6 + int(edit->document()->findBlockByNumber(1).length() - 1);
        // A selection and a copy across the split read the straight text, with no break added at
        // the split.
        form.box->SetSel(split - 3, split + 3);
        EXPECT_EQ(form.box->SelText(), text.mid(split - 3, 6));
        EXPECT_EQ(form.box->SelStart(), split - 3);
        QApplication::clipboard()->clear();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), text.mid(split - 3, 6));

        struct Key {
            Qt::Key Key;
            QString After;
        };
        // The expected texts: Backspace removes the character before the split, and Delete removes
        // the one at it, or both units of a surrogate pair. Return inserts "\r\n", and z is
        // inserted at the split.
        const Key keys[] = {
            {Qt::Key_Backspace, text.left(split - 1) + text.mid(split)},
            {Qt::Key_Delete,
             text.left(split) + text.mid(split + (text[split].isHighSurrogate() ? 2 : 1))},
            {Qt::Key_Return, text.left(split) + QStringLiteral("\r\n") + text.mid(split)},
            {Qt::Key_Z, text.left(split) + u'z' + text.mid(split)},
        };
        for (const Key& key : keys) {
            SCOPED_TRACE(key.Key);
            // At the split from either side: the end of the block before and the start of the next.
            for (int side : {0, 1}) {
                form.box->SetSel(split, split);
                // Side 1 puts the caret at the start of the next block, which is the same text
                // offset.
                if (side)
                    edit->moveCursor(QTextCursor::NextBlock);
                ASSERT_EQ(form.box->SelStart(), split);
                QTest::keyClick(edit, key.Key);
                EXPECT_EQ(form.box->Text(), key.After);
                EXPECT_TRUE(form.box->Modified());
                form.box->Undo();
                EXPECT_EQ(form.box->Text(), text);
            }
        }
        // A long line pasted into a split line is split too, and goes in as it was.
        QApplication::clipboard()->setText(line);
        // Pasting the whole long line at the split inserts it unchanged, and no block then exceeds
        // twice kBlock.
        form.box->SetSel(split, split);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.box->Text(), text.left(split) + line + text.mid(split));
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
            EXPECT_LE(block.length() - 1, 2 * Lumitext::LongLines::kBlock);
        // An end of -1 selects everything, so Delete leaves an empty text.
        form.box->SetSel(0, -1);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(form.box->Text(), "");
    }
}

namespace {

// Where two texts first differ, and a few characters of each from there.
std::string FirstDifference(const QString& a, const QString& b) {
    qsizetype at = 0;
    // Advances to the first index where the two differ, or to where one of them ends.
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Shows up to 12 characters of each, starting 5 before that index.
    return QStringLiteral("at %1 of %2 / %3: \"%4\" / \"%5\"")
        .arg(at)
        .arg(a.size())
        .arg(b.size())
        .arg(a.mid(std::max<qsizetype>(0, at - 5), 12), b.mid(std::max<qsizetype>(0, at - 5), 12))
        .toStdString();
}

// A line of each kind a box splits: after a blank, after a '>', at the block's length where
// nothing allows a split, and before a surrogate pair that the block's length would cut.
QStringList LongLinesOfEachKind() {
    // Each line is two blocks plus 123 characters long, so each is split at least twice.
    const qsizetype length = 2 * Lumitext::LongLines::kBlock + 123;
    QString words, tags;
    for (int i = 0; words.size() < length; ++i)
        words += QStringLiteral("Wort%1 ").arg(i);
    for (int i = 0; tags.size() < length; ++i)
        tags += QStringLiteral("<td class=\"c%1\">").arg(i);
    // The leading "x" puts each pair at an odd offset (1, 3, 5, ...) and each low surrogate at an
    // even one.
    QString pairs = QStringLiteral("x");
    while (pairs.size() < length)
        pairs += QStringLiteral("\U0001F600");
    return {words, tags, QString(length, u'y'), pairs};
}

} // namespace

// Keys at each split of a long line act as they do in a box that shows the line unsplit: Return
// then Backspace changes nothing, Left and Right move one character of the text, whichever side
// of the split the caret stands on.
TEST(UniTextText, KeysAtEachSplitActAsInAnUnsplitBox) {
    // The lines are joined with "\n", while the box reports each break as "\r\n".
    const QString text = QStringLiteral("head\n") + LongLinesOfEachKind().join(u'\n');
    BoxForm form(true, Lumitext::ScrollBarsValue::Both, QSize(400, 200));
    auto* edit = qobject_cast<QPlainTextEdit*>(form.box->EditWidget());
    ASSERT_NE(edit, nullptr);
    // A reference editor without wrapping, which shows each line unsplit; every case sends it the
    // same keys.
    QPlainTextEdit unsplit(&form.window);
    unsplit.setLineWrapMode(QPlainTextEdit::NoWrap);
    unsplit.show();

    // Each block's edges in the box: either side of each split and of each line break. The
    // splits stay where they were when the text is given again.
    form.box->Text(text);
    QList<int> places;
    // Four line breaks and at least eight splits give at least 12 block starts after the first
    // block. Each start adds the offset before it and the one at it.
    for (QTextBlock block = edit->document()->begin().next(); block.isValid(); block = block.next())
        places << block.position() - 1 << block.position();
    ASSERT_GE(places.size(), 2 * 12);

    using KeyList = QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    constexpr auto none = Qt::NoModifier;
    constexpr auto shift = Qt::ShiftModifier;
    const struct {
        const char* Name;
        KeyList Keys;
    } cases[] = {
        {"Return Backspace", {{Qt::Key_Return, none}, {Qt::Key_Backspace, none}}},
        {"Return Left Delete",
         {{Qt::Key_Return, none}, {Qt::Key_Left, none}, {Qt::Key_Delete, none}}},
        {"Return z", {{Qt::Key_Return, none}, {Qt::Key_Z, none}}},
        {"Backspace", {{Qt::Key_Backspace, none}}},
        {"Delete", {{Qt::Key_Delete, none}}},
        {"Left z", {{Qt::Key_Left, none}, {Qt::Key_Z, none}}},
        {"Right z", {{Qt::Key_Right, none}, {Qt::Key_Z, none}}},
        {"Left Left Right", {{Qt::Key_Left, none}, {Qt::Key_Left, none}, {Qt::Key_Right, none}}},
        {"Right Right Left", {{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Left, none}}},
        {"Right Backspace", {{Qt::Key_Right, none}, {Qt::Key_Backspace, none}}},
        {"Left Delete", {{Qt::Key_Left, none}, {Qt::Key_Delete, none}}},
        {"Shift+Left Shift+Left", {{Qt::Key_Left, shift}, {Qt::Key_Left, shift}}},
        {"Shift+Right Shift+Right z",
         {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Z, none}}},
        {"Shift+Left Shift+Right Shift+Right",
         {{Qt::Key_Left, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}}},
    };
    const QString crlf = QString(text).replace(u'\n', "\r\n");
    unsplit.setPlainText(text);
    for (const int place : places) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << " at " << place);
            QTextCursor caret(edit->document());
            caret.setPosition(place);
            edit->setTextCursor(caret);
            QTextCursor same(unsplit.document());
            // ToText maps a position in the split document to the same place in the unsplit one,
            // where each break counts as one character.
            same.setPosition(Lumitext::LongLines::ToText(*edit->document(), place));
            unsplit.setTextCursor(same);
            for (const auto& [key, modifiers] : c.Keys) {
                QTest::keyClick(edit, key, modifiers);
                QTest::keyClick(&unsplit, key, modifiers);
            }
            // The reference text is converted to "\r\n" breaks so it can be compared with the
            // box's Text().
            const QString expected = unsplit.toPlainText().replace(u'\n', "\r\n");
            ASSERT_TRUE(form.box->Text() == expected)
                << FirstDifference(form.box->Text(), expected);
            const QTextCursor shown = edit->textCursor();
            EXPECT_EQ(Lumitext::LongLines::ToText(*edit->document(), shown.position()),
                      unsplit.textCursor().position());
            EXPECT_EQ(Lumitext::LongLines::ToText(*edit->document(), shown.anchor()),
                      unsplit.textCursor().anchor());
            // A case that leaves the text as it was is not reset, so the next case runs on the box
            // as those keys left it.
            if (expected != crlf) {
                form.box->Text(text);
                unsplit.setPlainText(text);
            }
        }
    }
}

// Lines that do not wrap are counted and read as the text's lines, not as the blocks that show
// a long one; lines that wrap count as shown.
TEST(UniTextLines, LongLinesCountAsTheTextsLinesWithoutWrapping) {
    const QStringList lines = QStringList{"head"} + LongLinesOfEachKind() + QStringList{"tail"};
    BoxForm form(true, Lumitext::ScrollBarsValue::Both, QSize(400, 200));
    form.box->Text(lines.join("\r\n"));
    ASSERT_TRUE(Lumitext::LongLines::Split(
        *qobject_cast<QPlainTextEdit*>(form.box->EditWidget())->document()));
    // Without wrapping, Lines counts the six lines of the text, not the blocks.
    EXPECT_EQ(form.box->Lines(), lines.size());
    for (int line = 1; line <= lines.size(); ++line)
        EXPECT_EQ(form.box->GetLine(line, 32767), lines[line - 1]) << line;
    EXPECT_EQ(form.box->GetLine(-1, 32767), lines[lines.size() - 2]);
    EXPECT_EQ(form.box->GetLine(lines.size() + 1), QString());
    // The caret in the third long line, past its first split.
    const int third = int(lines[0].size() + lines[1].size() + lines[2].size()) + 3 * 2;
    // kBlock plus 10 characters into that line lies past its first split.
    const int inside = third + Lumitext::LongLines::kBlock + 10;
    form.box->SetSel(inside, inside);
    EXPECT_EQ(form.box->Line(), 3);
    EXPECT_EQ(form.box->GetLine(0, 5), lines[3].left(5));
    form.box->SetSel(third, inside);
    EXPECT_EQ(form.box->Line(Lumitext::SelectionPosition::SelectionEnd), 3);
    EXPECT_EQ(form.box->FirstVisibleLine(), 0);

    // With only the vertical bar, the long lines wrap, so the count exceeds the 6 lines by more
    // than 12.
    form.box->ScrollBars(Lumitext::ScrollBarsValue::Vertical);
    form.box->Text(lines.join("\r\n"));
    EXPECT_GT(form.box->Lines(), lines.size() + 12);
}
