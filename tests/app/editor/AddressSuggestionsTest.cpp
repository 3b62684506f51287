/*
 * Table tests of AddressSuggestions' helpers on plain strings and twip rectangles, with no widget:
 * how the word at the caret is cut out, which prompts match it and in what order, where the list
 * goes under a box, how up and down wrap, and how an accepted entry replaces the word. The last
 * test covers ExpandedBoxes' rule that only one box or the list is expanded at a time.
 */
#include "app/editor/AddressSuggestions.h"
#include "app/editor/ExpandedBoxes.h"

#include <gtest/gtest.h>

using Tavrel::AddressSuggestions;
using Tavrel::ExpandedBoxes;
using Tavrel::TwipRect;

namespace {

// The word runs both ways from the caret to a space, a comma or a CRLF; start is its index in the
// text.
TEST(AddressSuggestions, CurrentWordIsBoundedBySpaceCommaAndLineBreak) {
    struct Case {
        const char* text;
        qsizetype caret;
        const char* word;
        qsizetype start;
    } cases[] = {
        {"", 0, "", 0},
        {"ann", 3, "ann", 0},
        {"ann", 1, "ann", 0}, // the word reaches beyond the caret
        {"a@x.org,b@y.org", 3, "a@x.org", 0},
        {"a@x.org,b@y.org", 10, "b@y.org", 8},
        {"a@x.org, ", 9, "", 9},
        {"a@x.org,", 8, "", 8},
        {"Ann <a@x.org>", 2, "Ann", 0},
        {"Ann <a@x.org>", 7, "<a@x.org>", 4},
        {"a@x.org\r\nbo", 11, "bo", 9},
        {"bo\r\nx", 1, "bo", 0}, // the CR of a line break is not the word's
        {"a\rb", 3, "a\rb", 0},  // a lone CR is no delimiter
        {"ann", 10, "ann", 0},   // a caret past the end stands at the end
    };
    for (const Case& c : cases) {
        const auto word = AddressSuggestions::GetCurrentWord(QString::fromLatin1(c.text), c.caret);
        EXPECT_EQ(word.text, QString::fromLatin1(c.word)) << c.text << " @" << c.caret;
        EXPECT_EQ(word.start, c.start) << c.text << " @" << c.caret;
    }
}

// Matching is by case-sensitive substring, as "ANN" shows, yet the results sort ignoring case:
// ann, Bob, zed.
TEST(AddressSuggestions, MatchesWithCaseAndSortsWithout) {
    const QStringList prompts{"zed <ZED@x.org>", "Bob <bob@x.org>", "ann@x.org", "ANN <A@Y.ORG>",
                              "carl@y.org"};
    EXPECT_EQ(AddressSuggestions::Suggestions(prompts, "ann"), QStringList{"ann@x.org"});
    EXPECT_EQ(AddressSuggestions::Suggestions(prompts, "ANN"), QStringList{"ANN <A@Y.ORG>"});
    EXPECT_EQ(AddressSuggestions::Suggestions(prompts, "x.org"),
              (QStringList{"ann@x.org", "Bob <bob@x.org>", "zed <ZED@x.org>"}));
    // An empty word offers every prompt.
    EXPECT_EQ(AddressSuggestions::Suggestions(prompts, "").size(), prompts.size());
    EXPECT_TRUE(AddressSuggestions::Suggestions(prompts, "nobody").isEmpty());
}

// Worked from the first case: left is box left plus offset, 1000+750=1750; top is box top plus
// height, 600+300=900; width 4600 and height 1800. When the list would pass the box's right end
// (1000+7000+4600 > 11000) it is pulled back to 11000-4600=6400. A box narrower than 4600 gives
// the list its own width and left, and a 1500-high box puts the top at 2100.
TEST(AddressSuggestions, ListSitsUnderTheCaretInsideTheBox) {
    struct Case {
        const char* name;
        TwipRect box;
        double offset;
        TwipRect list;
    } cases[] = {
        {"wide box, little text", {1000, 600, 10000, 300}, 750, {1750, 900, 4600, 1800}},
        {"right clamp", {1000, 600, 10000, 300}, 7000, {6400, 900, 4600, 1800}},
        {"wrap-around past width less 500", {1000, 600, 10000, 300}, 9800, {1300, 900, 4600, 1800}},
        {"narrow box takes the box's width", {1000, 600, 3000, 300}, 1200, {1000, 900, 3000, 1800}},
        {"expanded box: under its bottom", {1000, 600, 10000, 1500}, 0, {1000, 2100, 4600, 1800}},
        {"offset rounded, half to even", {0, 0, 10500, 300}, 10000.5, {0, 300, 4600, 1800}},
        {"box of 500 or less: no offset", {1000, 600, 500, 300}, 300, {1000, 900, 500, 1800}},
    };
    for (const Case& c : cases) {
        const TwipRect list = AddressSuggestions::Placement(c.box, c.offset);
        EXPECT_EQ(list, c.list) << c.name << ": " << list.Left << "," << list.Top << ","
                                << list.Width << "," << list.Height;
    }
}

// Only the text after the last line feed and before the caret counts; a comma does not cut it.
TEST(AddressSuggestions, LineBeforeCaretIsTheCurrentLineOnly) {
    EXPECT_EQ(AddressSuggestions::LineBeforeCaret("a@x.org,\nbob", 12), "bob");
    EXPECT_EQ(AddressSuggestions::LineBeforeCaret("a@x.org,\nbob", 9), "");
    EXPECT_EQ(AddressSuggestions::LineBeforeCaret("a@x.org, bob", 5), "a@x.o");
}

// Walk moves the selection with wrap-around: up from 0 of 3 goes to 2, down from 2 to 0. With
// nothing selected (-1), down picks the first and up the last; an empty list gives -1.
TEST(AddressSuggestions, UpAndDownWrapAround) {
    struct Case {
        int selected, count;
        bool up;
        int result;
    } cases[] = {{0, 3, true, 2},   {2, 3, false, 0}, {1, 3, true, 0},  {1, 3, false, 2},
                 {-1, 3, false, 0}, {-1, 3, true, 2}, {0, 0, true, -1}, {0, 1, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AddressSuggestions::Walk(c.selected, c.count, c.up), c.result)
            << c.selected << "/" << c.count << (c.up ? " up" : " down");
}

TEST(AddressSuggestions, AcceptReplacesTheWordAndPutsTheCaretPastIt) {
    struct Case {
        const char* text;
        qsizetype caret;
        const char* entry;
        const char* result;
        qsizetype newCaret;
    } cases[] = {
        // The rest stays; the caret ends after the comma that follows the word.
        {"an, x@y.org", 2, "ann@x.org", "ann@x.org, x@y.org", 10},
        {"x@y.org, an", 11, "ann@x.org", "x@y.org, ann@x.org", 18},
        // An empty word: inserted at the caret.
        {"x@y.org, ", 9, "ann@x.org", "x@y.org, ann@x.org", 18},
        {"x@y.org,", 8, "ann@x.org", "x@y.org,ann@x.org", 17},
        {"", 0, "ann@x.org", "ann@x.org", 9},
        // The caret inside the word: the whole word goes.
        {"anX, b", 1, "ann@x.org", "ann@x.org, b", 10},
    };
    for (const Case& c : cases) {
        const auto accepted = AddressSuggestions::Accept(QString::fromLatin1(c.text), c.caret,
                                                         QString::fromLatin1(c.entry));
        EXPECT_EQ(accepted.text, QString::fromLatin1(c.result)) << c.text;
        EXPECT_EQ(accepted.caret, c.newCaret) << c.text;
    }
}

// Each Toggle returns whether the box is now expanded. The heights are To, CC, a third box and the
// list: 300 when collapsed, 1500 for an expanded box and 2100 for the list.
TEST(ExpandedBoxes, OneExpandedAtATime) {
    ExpandedBoxes boxes;
    EXPECT_TRUE(boxes.Toggle(0)); // To expands
    EXPECT_TRUE(boxes.Toggle(1)); // CC expands, To collapses
    EXPECT_EQ(boxes.heights, (std::array<double, 4>{300, 1500, 300, 300}));
    EXPECT_TRUE(boxes.Toggle(ExpandedBoxes::List)); // the list collapses CC
    EXPECT_EQ(boxes.heights, (std::array<double, 4>{300, 300, 300, 2100}));
    EXPECT_TRUE(boxes.Toggle(2)); // a box collapses the list
    EXPECT_EQ(boxes.heights, (std::array<double, 4>{300, 300, 1500, 300}));
    EXPECT_FALSE(boxes.Toggle(2));
    EXPECT_EQ(boxes.heights, (std::array<double, 4>{300, 300, 300, 300}));
    // A box of any other height counts as expanded: the double-click collapses it.
    boxes.heights[0] = 450;
    EXPECT_FALSE(boxes.Toggle(0));
    EXPECT_EQ(boxes.heights[0], 300);
}

} // namespace
