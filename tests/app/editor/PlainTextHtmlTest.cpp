// Plain text turned into HTML that shows the blanks and lines as typed.
#include "app/editor/PlainTextHtml.h"

#include <gtest/gtest.h>

using Tavrel::PlainTextHtml;

// In a run of blanks, every blank but the last becomes &nbsp;, so a page keeps one break point; a
// blank at either end, as in " x ", is fully non-breaking.
TEST(PlainTextHtml, BlanksAPageWouldFoldBecomeNonBreaking) {
    // Both "\r\n" and "\n" give one <br>.
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"a b", "a b"},
        {"a   b  c", "a&nbsp;&nbsp; b&nbsp; c"},
        {"    indented four", "&nbsp;&nbsp;&nbsp; indented four"},
        {" x ", "&nbsp;x&nbsp;"},
        {"one\r\n  two\nthree", "one<br>&nbsp; two<br>three"},
        {"<b>&", "&lt;b&gt;&amp;"},
        {"", ""},
    };
    // On failure, the plain text is streamed to name the case.
    for (const auto& c : cases)
        EXPECT_EQ(PlainTextHtml::FromText(QString::fromUtf8(c.text)), QString::fromUtf8(c.html))
            << c.text;
}
