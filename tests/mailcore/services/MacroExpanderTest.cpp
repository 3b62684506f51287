/*
 * Exercises MacroExpander through a fixture that writes the default macro lines to a temporary
 * file and builds expanders with a fixed clock and a chosen locale. Most tests expand only a
 * subject, through Subject. They check how the recipient is chosen and its name split, how dates
 * follow the locale's named formats, and how the file's lines decide what expands. The rest check
 * HTML line joining, unescaped values in content, and ReplaceMacros on a whole message.
 */
#include "mailcore/services/MacroExpander.h"
#include "mailcore/services/MacroStore.h"
#include "smtp/Message.h"

#include "ServicesTestFiles.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using Mailcore::MacroExpander;
using Mailcore::MacroStore;
using Mailcore::NamedDateFormats;
using Recipient = MacroExpander::Recipient;

namespace {

// Every expected date and time below is this instant, a Thursday evening.
const QDateTime Fixed(QDate(2024, 2, 29), QTime(18, 5, 7));
// The four recipient macros are joined by pipes, so one expected string shows each value, or the
// macro left as written where a value is missing.
const QString RecipientMacros =
    QStringLiteral("{First Name of The Recipient}|{Last Name of The Recipient}|{Full Name of The "
                   "Recipient}|{Email Address of The Recipient}");

class MacroExpanderTest : public ::testing::Test {
protected:
    MacroExpanderTest() { ServicesTestFiles::WriteLines(file, MacroStore::DefaultLines()); }

    MacroExpander Expander(const char* locale = "C") const {
        return MacroExpander(
            file, [] { return Fixed; }, NamedDateFormats(QLocale(locale)));
    }
    // Expands a copy of text as the subject with empty plain-text content (false) and returns only
    // the subject.
    QString Subject(const QString& text, const std::optional<Recipient>& recipient = {},
                    const char* locale = "C") const {
        QString subject = text;
        QString content;
        Expander(locale).Expand(subject, content, false, recipient);
        return subject;
    }

    ServicesTestFiles files;
    QString file = files.Path("macros.dll");
};

TEST_F(MacroExpanderTest, RecipientComesFromTheOneToThenCcThenBcc) {
    const Recipient ann{"Ann Bee", "ann@example.org"};
    const Recipient cy{"Cy", "cy@example.org"};
    const Recipient dee{"", "dee@example.org"};
    struct Case {
        const char* name;
        QList<Recipient> to, cc, bcc;
        QString expected;
    };
    const QString none = RecipientMacros;
    // As the cases show, the first non-empty list of To, CC and BCC decides: it must hold exactly
    // one contact, or no recipient is chosen even when a later list has one. A blank display name
    // falls back to the address before the at sign, and a one-word name fills first, last and full
    // name alike.
    const Case cases[] = {
        {"one To", {ann}, {}, {}, "Ann|Bee|Ann Bee|ann@example.org"},
        {"one To beats several CC", {ann}, {cy, dee}, {dee}, "Ann|Bee|Ann Bee|ann@example.org"},
        {"two To", {ann, cy}, {}, {}, none},
        {"one CC", {}, {cy}, {ann, dee}, "Cy|Cy|Cy|cy@example.org"},
        {"one BCC", {}, {}, {dee}, "dee|dee|dee|dee@example.org"},
        {"two CC and one BCC", {}, {cy, ann}, {dee}, none},
        {"nobody", {}, {}, {}, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Subject(RecipientMacros, MacroExpander::ChooseRecipient(c.to, c.cc, c.bcc)),
                  c.expected)
            << c.name;
    }
}

TEST_F(MacroExpanderTest, RecipientNamesSplitAtEverySingleSpace) {
    struct Case {
        Recipient recipient;
        QString expected;
    };
    // The name is split at each space, and the first and last pieces are the first and last name.
    // An empty piece from a leading or trailing space leaves that macro unexpanded, while the full
    // name keeps its spaces. An all-blank name counts as none, and an empty local part leaves all
    // three names unexpanded.
    const Case cases[] = {
        {{"Ann  Bee", "a@x.org"}, "Ann|Bee|Ann  Bee|a@x.org"},
        {{" Ann", "a@x.org"}, "{First Name of The Recipient}|Ann| Ann|a@x.org"},
        {{"Ann ", "a@x.org"}, "Ann|{Last Name of The Recipient}|Ann |a@x.org"},
        {{"   ", "joe.doe@x.org"}, "joe.doe|joe.doe|joe.doe|joe.doe@x.org"},
        {{"", "@x.org"},
         "{First Name of The Recipient}|{Last Name of The Recipient}|{Full Name of The "
         "Recipient}|@x.org"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Subject(RecipientMacros, c.recipient), c.expected)
            << qPrintable(c.recipient.DispName);
}

TEST_F(MacroExpanderTest, DateAndTimeMacrosUseTheLocalesNamedFormats) {
    const QString text = QStringLiteral(
        "{Long Date}|{Short Date}|{Long Time}|{Short Time}|{Long Date and Time}|{Short Date and "
        "Time}");
    struct Case {
        const char* locale;
        QString expected;
    };
    // Short Time stays 24-hour even where Long Time uses AM/PM, as en_US shows.
    const Case cases[] = {
        {"de_DE", "Donnerstag, 29. Februar 2024|29.02.24|18:05:07|18:05|Donnerstag, 29. Februar "
                  "2024 18:05:07|29.02.24 18:05"},
        {"en_US", "Thursday, February 29, 2024|2/29/24|6:05:07 PM|18:05|Thursday, February "
                  "29, 2024 6:05:07 PM|2/29/24 18:05"},
        {"fi_FI", "torstaina 29. helmikuuta 2024|29.2.2024|18.05.07|18.05|torstaina 29. helmikuuta "
                  "2024 18.05.07|29.2.2024 18.05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Subject(text, {}, c.locale), c.expected) << c.locale;
}

// The zone is left out of "Long Time" with what the locale writes around it, and every field
// is one Qt knows.
TEST(NamedDateFormatsTest, LongTimeOfEveryLocaleLeavesNothingOfTheZone) {
    const QTime time(18, 5, 7);
    EXPECT_EQ(NamedDateFormats(QLocale("fa_IR")).LongTime(time), QString::fromUtf8("۱۸:۰۵:۰۷"));
    EXPECT_EQ(NamedDateFormats(QLocale("be_BY")).LongTime(time), "18:05:07");
    // Taiwan's day period "B", which Qt does not know, reads as its AM/PM.
    EXPECT_EQ(NamedDateFormats(QLocale("zh_TW")).LongTime(time), QString::fromUtf8("下午6:05:07"));
    // Matches an empty pair of round, square or full-width brackets, or a space or comma at either
    // end, which is what would remain around a removed zone.
    const QRegularExpression leftOver(
        QStringLiteral("[(\\[\\x{FF08}]\\s*[)\\]\\x{FF09}]|^[\\s,]|[\\s,]$"));
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        const QString text = NamedDateFormats(locale).LongTime(time);
        EXPECT_FALSE(text.isEmpty()) << locale.name().toStdString();
        EXPECT_FALSE(text.contains(leftOver))
            << locale.name().toStdString() << ": " << text.toStdString();
    }
}

TEST_F(MacroExpanderTest, FileLinesDecideWhatIsExpanded) {
    QStringList lines = MacroStore::DefaultLines();
    lines.removeAt(4); // {Long Date}
    lines << QStringLiteral("{Site}\tfirst\tMy Information\tU")
          << QStringLiteral("{Site}\tsecond\tMy Information\tU") << QStringLiteral("{Bare}")
          << QStringLiteral("{Short Time}") << QStringLiteral("{Gone}\t\tX\tU")
          << QStringLiteral("{Nested}\t{Site} {Later}\tX\tU")
          << QStringLiteral("{Later}\tlate\tX\tU") << QString();
    ServicesTestFiles::WriteLines(file, lines);
    // Without its line, {Long Date} stays, and names match with case. A blank value gives a space,
    // the first of two {Site} lines wins, a one-field line expands nothing and an empty value
    // erases. The expected text fits lines applied in file order: {Nested} inserts {Site} after
    // the {Site} lines have run, while {Later}, listed after it, still expands.
    EXPECT_EQ(Subject("{Long Date}|{long time}|{My Website}|{Site}|{Bare}|{Gone}|{Nested}"),
              "{Long Date}|{long time}| |first|{Bare}||{Site} late");
}

TEST_F(MacroExpanderTest, HtmlContentLosesCrLfPairsEvenWithoutAMacrosFile) {
    QFile::remove(file);
    QString subject = "{Short Time}";
    QString html = "<p>a</p>\r\n<p>b\r\r\nc\n\r</p><pre>d\r\ne</pre>";
    // With no file nothing expands, yet HTML content still has its CR LF pairs joined; lone CR and
    // LF and the pre block keep theirs.
    Expander().Expand(subject, html, true, {});
    EXPECT_EQ(html, "<p>a</p> <p>b\rc\n\r</p><pre>d\r\ne</pre>");
    EXPECT_EQ(subject, "{Short Time}");

    QString plain = "a\r\n{Short Time}";
    Expander().Expand(subject, plain, false, {});
    EXPECT_EQ(plain, "a\r\n{Short Time}");
}

TEST_F(MacroExpanderTest, ContentIsExpandedLikeTheSubjectAndValuesAreNotEscaped) {
    ServicesTestFiles::WriteLines(file, {"{Tag}\t<b>&</b>\tX\tU"});
    QString subject = "{Tag}";
    QString content = "x {Tag}{Tag} {First Name of The Recipient}";
    // The recipient is given, but the file holds only {Tag}, so the recipient macro stays as
    // written: it expands only when its line is in the file.
    Expander().Expand(subject, content, true, Recipient{"Ann", "a@x.org"});
    // The value goes in raw, with its markup and ampersand unescaped, at every occurrence.
    EXPECT_EQ(subject, "<b>&</b>");
    EXPECT_EQ(content, "x <b>&</b><b>&</b> {First Name of The Recipient}");
}

TEST_F(MacroExpanderTest, ReplaceMacrosTakesTheRecipientFromTheMessage) {
    Qpx::Message msg;
    // Adds one contact to CC and one to BCC through the handles the message returns; with To
    // empty, the single CC contact becomes the recipient.
    for (auto [list, name, addr] : {std::tuple{msg.CC(), "Cy Dee", "cy@example.org"},
                                    std::tuple{msg.BCC(), "Ed", "ed@example.org"}}) {
        auto contact = std::make_shared<Qpx::Contact>();
        contact->DispName(name);
        contact->EmailAddr(addr);
        list->Add(contact);
    }
    msg.MsgType(Qpx::qpxHTML);
    msg.Subject("Hi {First Name of The Recipient}");
    msg.Content("<p>{Full Name of The Recipient}</p>\r\n<p>{Short Time}</p>");
    Expander().ReplaceMacros(msg);
    EXPECT_EQ(msg.Subject(), "Hi Cy");
    EXPECT_EQ(msg.Content(), "<p>Cy Dee</p> <p>18:05</p>");
    // Choosing the recipient leaves the CC list as it was.
    EXPECT_EQ(msg.CC()->Count(), 1);
}

} // namespace
