#include "mailcore/sending/SendChecks.h"
#include "mailcore/data/Tips.h"

#include <gtest/gtest.h>

using Mailcore::MessageFields;
using Mailcore::SendChecks;
using Mailcore::SendHost;
using Mailcore::SendSettings;

namespace {

MessageFields Valid() {
    MessageFields f;
    f.Account = QStringLiteral("me@example.org");
    f.Sender = QStringLiteral("Me <me@example.org>");
    f.ReplyTo = QStringLiteral("me@example.org");
    f.To = QStringLiteral("a@example.org");
    return f;
}

class SendChecksTest : public testing::Test {
protected:
    void SetUp() override {
        Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
    }
};

} // namespace

TEST_F(SendChecksTest, FirstFailureInFixedOrder) {
    using Field = SendHost::Field;
    using Style = SendHost::Style;
    using Tab = SendHost::OptionsTab;
    struct Case {
        const char* name;
        std::function<void(MessageFields&, SendSettings&)> change;
        QString key;
        std::optional<QString> value;
        Style style;
        std::optional<Tab> options;
        std::optional<Field> focus;
    } cases[] = {
        {"proxy without host",
         [](auto&, auto& s) {
             s = {"True", "Socks5\t\t1080\tN\t\t\t/PSEND", {}};
         },
         "PROXY_ADDRESS",
         {},
         Style::Information,
         Tab::ProxyServers,
         {}},
        {"proxy on, no default line",
         [](auto&, auto& s) {
             s = {"True", "", {}};
         },
         "PROXY_ADDRESS",
         {},
         Style::Information,
         Tab::ProxyServers,
         {}},
        {"proxy logon without user",
         [](auto&, auto& s) {
             s = {"True", "Socks5\th\t1080\tY\t\t\t/PSEND", {}};
         },
         "PROXY_USER",
         {},
         Style::Information,
         Tab::ProxyServers,
         {}},
        {"no account",
         [](auto& f, auto&) { f.Account.clear(); },
         "NEED_SMTP_S",
         {},
         Style::PlainOk,
         Tab::SmtpAccounts,
         {}},
        {"sender of spaces",
         [](auto& f, auto&) { f.Sender = "   "; },
         "SENDER",
         {},
         Style::Information,
         {},
         Field::Sender},
        {"invalid sender quoted in lower case",
         [](auto& f, auto&) { f.Sender = " Bad@@X.org "; },
         "INVALID_SENDER",
         "bad@@x.org",
         Style::Exclamation,
         {},
         Field::Sender},
        {"no reply receiver",
         [](auto& f, auto&) { f.ReplyTo.clear(); },
         "REPLY",
         {},
         Style::Information,
         {},
         Field::ReplyTo},
        {"invalid reply receiver",
         [](auto& f, auto&) { f.ReplyTo = "x"; },
         "INVALID_REPLY",
         "x",
         Style::Exclamation,
         {},
         Field::ReplyTo},
        {"no recipients",
         [](auto& f, auto&) {
             f.To.clear();
             f.BCC = "  ";
         },
         "NEED_RECEIVERS",
         {},
         Style::Information,
         {},
         Field::To},
        {"commas alone in To and CC",
         [](auto& f, auto&) {
             f.To = ",";
             f.CC = " , ";
         },
         "NEED_RECEIVERS",
         {},
         Style::Information,
         {},
         Field::To},
        {"two trailing commas",
         [](auto& f, auto&) { f.To = "a@example.org,,"; },
         "INVALID_TO",
         "",
         Style::Exclamation,
         {},
         Field::To},
        {"a quote that never closes is plain text",
         [](auto& f, auto&) { f.To = "\"Smith, john@example.org"; },
         "INVALID_TO",
         "\"Smith",
         Style::Exclamation,
         {},
         Field::To},
        {"semicolon is no separator",
         [](auto& f, auto&) { f.To = "a@example.org;b@example.org"; },
         "INVALID_TO",
         "a@example.org;b@example.org",
         Style::Exclamation,
         {},
         Field::To},
        {"non-ASCII local part in the sender",
         [](auto& f, auto&) { f.Sender = "Ich <Отправитель@пример.рф>"; },
         "ASCII_LOCAL",
         "ich <отправитель@пример.рф>",
         Style::Exclamation,
         {},
         Field::Sender},
        {"non-ASCII local part in BCC",
         [](auto& f, auto&) { f.BCC = "b@example.org, отправитель@пример.рф"; },
         "ASCII_LOCAL",
         "отправитель@пример.рф",
         Style::Exclamation,
         {},
         Field::BCC},
        {"trailing Tab is no blank",
         [](auto& f, auto&) { f.To = "a@example.org\t"; },
         "INVALID_TO",
         "a@example.org\t",
         Style::Exclamation,
         {},
         Field::To},
        {"To checked before CC",
         [](auto& f, auto&) {
             f.To = "x";
             f.CC = "y";
         },
         "INVALID_TO",
         "x",
         Style::Exclamation,
         {},
         Field::To},
        {"invalid CC entry, case kept",
         [](auto& f, auto&) { f.CC = "c@example.org, Nope"; },
         "INVALID_CC",
         "Nope",
         Style::Exclamation,
         {},
         Field::CC},
        {"invalid BCC",
         [](auto& f, auto&) { f.BCC = "b@example.org\r\nRCPT TO:<z@x.org>"; },
         "INVALID_BCC",
         "b@example.org\r\nRCPT TO:<z@x.org>",
         Style::Exclamation,
         {},
         Field::BCC},
    };
    for (const Case& c : cases) {
        MessageFields fields = Valid();
        SendSettings settings{"False", {}, {}};
        c.change(fields, settings);
        const auto failure = SendChecks::Check(fields, settings);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->Key, c.key) << c.name;
        EXPECT_EQ(failure->Value, c.value) << c.name;
        EXPECT_EQ(failure->Style, c.style) << c.name;
        EXPECT_EQ(failure->Options, c.options) << c.name;
        EXPECT_EQ(failure->Focus, c.focus) << c.name;
    }
}

TEST_F(SendChecksTest, AcceptedForms) {
    struct Case {
        const char* name;
        std::function<void(MessageFields&, SendSettings&)> change;
    } cases[] = {
        {"plain",
         [](auto&, auto&) {
         }},
        {"proxy use in lower case skips the proxy checks",
         [](auto&, auto& s) {
             s = {"true", "", {}};
         }},
        {"proxy logon flag in lower case",
         [](auto&, auto& s) {
             s = {"True", "Socks5\th\t1080\ty\t\t\t/PSEND", {}};
         }},
        {"account of spaces",
         [](auto& f, auto&) {
             f.Account = "  ";
         }},
        {"one trailing comma",
         [](auto& f, auto&) {
             f.To = "a@example.org, B <b@example.org>,";
         }},
        {"CC only",
         [](auto& f, auto&) {
             f.To.clear();
             f.CC = "c@example.org";
         }},
        {"a comma inside a quoted name",
         [](auto& f, auto&) {
             f.To = "\"Smith, John\" <john@example.org>, b@example.org";
         }},
        {"a comma in To, an entry in BCC",
         [](auto& f, auto&) {
             f.To = ",";
             f.BCC = "b@example.org,";
         }},
        {"non-ASCII domain",
         [](auto& f, auto&) {
             f.To = "Kunde <kunde@пример.рф>";
         }},
    };
    for (const Case& c : cases) {
        MessageFields fields = Valid();
        SendSettings settings{"False", {}, {}};
        c.change(fields, settings);
        const auto failure = SendChecks::Check(fields, settings);
        EXPECT_FALSE(failure) << c.name << ": " << failure->Key.toStdString();
    }
}

TEST_F(SendChecksTest, TrailingSpaceBeforeCommaIsRefused) {
    EXPECT_EQ(SendChecks::FailingEntry(QStringLiteral("a@example.org ,")),
              QStringLiteral("a@example.org "));
    EXPECT_FALSE(SendChecks::FailingEntry(QStringLiteral("a@example.org,")));
}

TEST_F(SendChecksTest, MessageQuotesValueBeforeText) {
    SendChecks::Failure failure;
    failure.Key = QStringLiteral("INVALID_TO");
    failure.Value = QStringLiteral("x y");
    EXPECT_EQ(failure.Text(), QStringLiteral("'x y' is not a valid recipient address in To."));
    // A character that cannot be seen, or that breaks the line, is shown as its code point.
    failure.Value = QStringLiteral("x@ab\u200D.org\u2028");
    EXPECT_EQ(failure.Text(),
              QStringLiteral("'x@ab[U+200D].org[U+2028]' is not a valid recipient address in To."));
    failure.Value = QString();
    EXPECT_TRUE(failure.Text().startsWith(QStringLiteral("'' is")));
    failure.Value.reset();
    EXPECT_EQ(failure.Text(), QStringLiteral("is not a valid recipient address in To."));
}
