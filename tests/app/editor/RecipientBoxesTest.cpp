#include "app/editor/RecipientBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

using Tavrel::RecipientBoxes;

namespace {

// The three boxes and the list in one shown frame, the prompts and the flags the window keeps.
class RecipientBoxesTest : public ::testing::Test {
protected:
    RecipientBoxesTest() {
        frame.resize(800, 300);
        for (int i = 0; i < 3; ++i) {
            boxes[i] = new QLineEdit(&frame);
            boxes[i]->setGeometry(80, 10 + 30 * i, 700, 20);
        }
        list = new QListWidget(&frame);
        list->hide();
        RecipientBoxes::Hooks hooks;
        hooks.ready = [this] {
            return ready;
        };
        hooks.markChanged = [this] {
            ++changes;
        };
        hooks.prompts = [this] {
            return prompts;
        };
        hooks.hidePanels = [this] {
            list->hide();
        };
        hooks.doubleClicked = [this](int index) {
            doubleClicks << index;
        };
        logic = std::make_unique<RecipientBoxes>(boxes, list, hooks);
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        boxes[0]->setFocus();
    }

    QStringList Entries() const {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    int Caret(int box) const { return boxes[box]->cursorPosition(); }

    QWidget frame;
    std::array<QLineEdit*, 3> boxes{};
    QListWidget* list;
    std::unique_ptr<RecipientBoxes> logic;
    QStringList prompts{"bob@x.org", "Ann <ann@x.org>", "carl@y.org"};
    bool ready = true;
    int changes = 0;
    QList<int> doubleClicks;
};

TEST_F(RecipientBoxesTest, TypingOffersMatchingPromptsAndEnterTakesOne) {
    QTest::keyClicks(boxes[0], "x.");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(Entries(), (QStringList{"Ann <ann@x.org>", "bob@x.org"}));
    EXPECT_EQ(list->currentRow(), 0);
    // The list stands under the box.
    EXPECT_GE(list->y(), boxes[0]->geometry().bottom());

    QTest::keyClick(boxes[0], Qt::Key_Down);
    QTest::keyClick(boxes[0], Qt::Key_Return);
    EXPECT_EQ(boxes[0]->text(), "bob@x.org"); // no line break
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Caret(0), 9);
}

TEST_F(RecipientBoxesTest, EnterBeforeACommaLeavesTheCaretAfterIt) {
    boxes[1]->setText("ca, ann@x.org");
    boxes[1]->setFocus();
    boxes[1]->setCursorPosition(2);
    QTest::keyClick(boxes[1], Qt::Key_R);
    ASSERT_EQ(Entries(), QStringList{"carl@y.org"});
    QTest::keyClick(boxes[1], Qt::Key_Return);
    EXPECT_EQ(boxes[1]->text(), "carl@y.org, ann@x.org");
    EXPECT_EQ(Caret(1), 11);
}

TEST_F(RecipientBoxesTest, UpAndDownWrapWhileHiddenAndEscHides) {
    QTest::keyClicks(boxes[0], "@");
    ASSERT_EQ(list->count(), 3);
    QTest::keyClick(boxes[0], Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    QTest::keyClick(boxes[0], Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(boxes[0], Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    // Enter with the list hidden takes nothing.
    QTest::keyClick(boxes[0], Qt::Key_Return);
    EXPECT_EQ(boxes[0]->text(), "@");
}

TEST_F(RecipientBoxesTest, EveryChangeMarksButOnlyAReadyEditorSuggests) {
    ready = false;
    boxes[2]->setText("bob");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(list->isVisible());
    ready = true;
    QTest::keyClicks(boxes[0], "Q");
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(list->isVisible()); // nothing matches
    QTest::keyClick(boxes[0], Qt::Key_Backspace);
    EXPECT_TRUE(list->isVisible()); // the empty word offers every prompt
    EXPECT_EQ(list->count(), 3);
    boxes[1]->setFocus();
    EXPECT_FALSE(list->isVisible());
}

// Many suggestions: the list fills as the window goes on and holds every one, Up from the top
// reaches the last at once, a longer word narrows the list, a shorter one widens it again, and
// prompts changed between two keys are offered.
TEST_F(RecipientBoxesTest, ManySuggestionsAreAllOfferedAndFollowTheWordAndThePrompts) {
    prompts.clear();
    for (int i = 0; i < 3000; ++i)
        prompts << QStringLiteral("p%1@x.org").arg(i, 4, 10, QLatin1Char('0'));
    QTest::keyClicks(boxes[0], "x");
    EXPECT_GT(list->count(), 0);
    QTest::keyClick(boxes[0], Qt::Key_Up);
    EXPECT_EQ(list->currentItem()->text(), "p2999@x.org");
    QTest::keyClicks(boxes[0], "@");
    QTRY_COMPARE(list->count(), 0); // "x@" is in no prompt
    QTest::keyClick(boxes[0], Qt::Key_Backspace);
    QTest::keyClick(boxes[0], Qt::Key_Backspace);
    QTest::keyClicks(boxes[0], "p12");
    QTRY_COMPARE(list->count(), 100);
    EXPECT_EQ(list->item(0)->text(), "p1200@x.org");
    prompts << QStringLiteral("p12-new@y.org");
    QTest::keyClicks(boxes[0], "-");
    QTRY_COMPARE(Entries(), QStringList{"p12-new@y.org"});
    QTest::keyClick(boxes[0], Qt::Key_Backspace);
    QTRY_COMPARE(list->count(), 101);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(boxes[0], Qt::Key_Backspace);
    QTRY_COMPARE(list->count(), 3001);
}

TEST_F(RecipientBoxesTest, DoubleClickReachesTheWindow) {
    QTest::mouseDClick(boxes[1], Qt::LeftButton);
    EXPECT_EQ(doubleClicks, QList<int>{1});
}

} // namespace

// A column of addresses pasted into a box, from any program's line ends, becomes its entries
// separated by commas; blank lines and a trailing line end name nobody, a comma already there
// stays alone, and what stood before the caret keeps its place.
TEST_F(RecipientBoxesTest, PastedLinesBecomeEntries) {
    const struct {
        QString before;
        QString pasted;
        QString after;
    } cases[] = {
        {"", "a@x.org\r\nb@x.org\nc@x.org\r\n", "a@x.org, b@x.org, c@x.org"},
        {"", "Ann <a@x.org>,\n\n  Bob <b@x.org>\r", "Ann <a@x.org>, Bob <b@x.org>"},
        {"z@x.org, ", "a@x.org\rb@x.org", "z@x.org, a@x.org, b@x.org"},
        {"", "one@x.org", "one@x.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        boxes[0]->setText(c.before);
        boxes[0]->end(false);
        QApplication::clipboard()->setText(c.pasted);
        QTest::keySequence(boxes[0], QKeySequence::Paste);
        EXPECT_EQ(boxes[0]->text().toStdString(), c.after.toStdString());
        EXPECT_EQ(Caret(0), c.after.size());
    }
}
