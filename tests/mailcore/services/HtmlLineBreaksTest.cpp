/*
 * Checks HtmlLineBreaks::Join against a table of inputs. Each CR LF pair outside preformatted
 * elements is joined away: it becomes one space between words, and nothing at the ends or next to
 * other whitespace. Pre, textarea, listing, script and style keep their breaks inside, and
 * plaintext keeps everything after it.
 */
#include "mailcore/services/HtmlLineBreaks.h"

#include <gtest/gtest.h>

using Mailcore::HtmlLineBreaks;

namespace {

TEST(HtmlLineBreaks, BreaksBetweenWordsBecomeOneSpaceAndPreformattedTextKeepsThem) {
    // A lone CR or LF, or LF CR, is not a pair and stays. Elements count only as real tags: a name
    // like prefix, a pre inside an attribute or comment, or a closing pre inside script switches
    // nothing.
    struct Case {
        const char* html;
        const char* joined;
    } cases[] = {
        {"Dear customer,\r\nthank you", "Dear customer, thank you"},
        {"a\r\n\r\n\r\nb", "a b"},
        {"a \r\nb", "a b"},
        {"a\r\n b", "a b"},
        {"a\t\r\nb", "a\tb"},
        {"\r\nstart and end\r\n", "start and end"},
        {"<b>bold</b>\r\n<i>x</i>", "<b>bold</b> <i>x</i>"},
        {"<p>b\r\r\nc\n\r</p>", "<p>b\rc\n\r</p>"},
        {"<img\r\nsrc=\"a.png\">", "<img src=\"a.png\">"},
        {"x\r\n<pre>one\r\ntwo\r\n</pre>\r\ny", "x <pre>one\r\ntwo\r\n</pre> y"},
        {"<PRE class=\"c\">1\r\n2</Pre >\r\n3\r\n4", "<PRE class=\"c\">1\r\n2</Pre > 3 4"},
        {"<textarea>a\r\nb</textarea><listing>c\r\nd</listing>",
         "<textarea>a\r\nb</textarea><listing>c\r\nd</listing>"},
        {"<script>// note\r\nrun();</script>\r\n<style>p {}\r\n</style>",
         "<script>// note\r\nrun();</script> <style>p {}\r\n</style>"},
        {"<pre>never closed\r\nstill kept", "<pre>never closed\r\nstill kept"},
        {"<plaintext>a\r\nb</plaintext>\r\nc", "<plaintext>a\r\nb</plaintext>\r\nc"},
        {"<prefix>a\r\nb</prefix>", "<prefix>a b</prefix>"},
        {"<pre>a<pre>b\r\nc</pre>d\r\ne", "<pre>a<pre>b\r\nc</pre>d e"},
        // markup only where a tag stands
        {"<p title=\"<pre>\">a\r\nb</p><!-- <pre> -->c\r\nd",
         "<p title=\"<pre>\">a b</p><!-- <pre> -->c d"},
        {"<script>'</pre>'\r\n</script><pre>e\r\nf</pre>",
         "<script>'</pre>'\r\n</script><pre>e\r\nf</pre>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlLineBreaks::Join(QString::fromUtf8(c.html)).toStdString(), c.joined)
            << c.html;
}

} // namespace
