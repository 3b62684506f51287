/*
 * Tests the editor's window-free helpers: sender texts and font sizes from SenderChoices, the
 * default signature from DefaultSignature, the proposed name and the save dialogue of
 * TemplateSave, and plain printing by MessagePrinter. TemplateSave's questions go to a
 * ScriptedPrompter, which answers from typed and boxAnswers and records each prompt for Take.
 * Printing goes to a PDF whose text is read back by the pdftotext tool.
 */
#include "app/editor/DefaultSignature.h"
#include "app/editor/MessagePrinter.h"
#include "app/editor/SenderChoices.h"
#include "app/editor/TemplateSave.h"
#include "mailcore/data/Tips.h"
#include "mailcore/services/TemplateName.h"
#include "tips/KeyTipsFile.h"

#include "../support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using Tavrel::DefaultSignature;
using Tavrel::MessagePrinter;
using Tavrel::SenderChoices;
using Tavrel::TemplateSave;

namespace {

// An ASSERT failure here only returns from the helper; the test goes on, and its later checks show
// the missing file.
void Write(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a comparison fails instead of the test
// stopping.
QByteArray Read(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

TEST(SenderChoices, ActualAndCustomTextsFollowTheAccountAndTheDefaultSender) {
    const QString account =
        "smtp.example.org\t25\t0\t0\tu\tp\t Desk \t desk@example.org \t\t\t/SAEND";
    const QString blankName = "smtp.example.org\t25\t0\t0\tu\tp\t  \tdesk@example.org\t\t\t/SAEND";
    EXPECT_EQ(SenderChoices::ActualText(account), "Desk <desk@example.org>");
    EXPECT_EQ(SenderChoices::ActualText(blankName), "desk@example.org");
    EXPECT_EQ(SenderChoices::ActualText(""), "");

    struct Case {
        QString dispName, emailAddr, first, expected;
    };
    // The order of choice: name with address; a blank name gives the trimmed address alone; a
    // blank address falls back to the first sender (third argument); and with everything empty, to
    // the actual sender (fourth argument).
    const Case cases[] = {
        {"Ann", "ann@example.org", "First <f@example.org>", "Ann <ann@example.org>"},
        {"  ", " ann@example.org ", "First <f@example.org>", "ann@example.org"},
        {"Ann", "  ", "First <f@example.org>", "First <f@example.org>"},
        {"", "", "", "Actual <a@example.org>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            SenderChoices::CustomText(c.dispName, c.emailAddr, c.first, "Actual <a@example.org>"),
            c.expected)
            << qPrintable(c.expected);

    // Point sizes map to HTML font sizes, for example 10 to "2" and 36 to "7". A size outside the
    // table, such as 11, and an empty size both give no HTML size.
    const std::pair<QString, QString> sizes[] = {{"8", "1"},  {"10", "2"}, {"18", "5"},
                                                 {"36", "7"}, {"11", ""},  {"", ""}};
    for (const auto& [points, html] : sizes)
        EXPECT_EQ(SenderChoices::HtmlSize(points), html) << qPrintable(points);
}

TEST(DefaultSignature, ComesFromItsContentFileElseItsLinkedFileWhenAddingIsOn) {
    QTemporaryDir dir;
    const QString signs = dir.filePath("signs.dll");
    // The own text file for "Own" starts with a UTF-8 byte-order mark, and the expected body omits
    // it.
    Write(dir.filePath("sign_Own.dll"), "\xEF\xBB\xBFOwn text");
    Write(dir.filePath("page.HTML"), "<p>Linked</p>");
    Write(dir.filePath("note.txt"), "Note");
    Write(signs, ("Own\r\nPage\t" + dir.filePath("page.HTML") + "\r\nNote\t" +
                  dir.filePath("note.txt") + "\r\nGone\t" + dir.filePath("gone.txt") + "\r\n")
                     .toUtf8());
    struct Case {
        QString autoAdd, name;
        std::optional<QString> body;
        bool html;
    };
    // Adding is off only for the exact text "False"; "false" and an empty value still add. Names
    // match case-sensitively, so "page" misses "Page". A blank name, an unlisted name and a linked
    // file that is gone all give nothing. A linked file ending in .HTML is marked Html; a .txt
    // link is not.
    const Case cases[] = {
        {"True", "Own", "Own text", false},    {"false", "Own", "Own text", false},
        {"", "Own", "Own text", false},        {"False", "Own", std::nullopt, false},
        {"True", "  ", std::nullopt, false},   {"True", "Page", "<p>Linked</p>", true},
        {"True", "Note", "Note", false},       {"True", "Gone", std::nullopt, false},
        {"True", "page", std::nullopt, false}, {"True", "Nobody", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto found = DefaultSignature::Find(c.autoAdd, c.name, dir.path(), signs);
        ASSERT_EQ(found.has_value(), c.body.has_value()) << qPrintable(c.autoAdd + "/" + c.name);
        if (found) {
            EXPECT_EQ(found->Body, *c.body);
            EXPECT_EQ(found->Html, c.html);
        }
    }
}

TEST(TemplateSave, ProposalTakesTheOpenTemplateElseTheSubject) {
    const QString newCaption = "Corvimo - New Message";
    struct Case {
        QString caption, subject, proposal;
    };
    const Case cases[] = {
        {newCaption, "  Re: a/b? report  ", "Re ab report"},
        {newCaption, "", "New Template"},
        {newCaption, "    ", "New Template"},
        {newCaption, "\tTabbed", "\tTabbed"},
        {newCaption, "???", ""},
        {"Corvimo - Edit \"Weekly Report\"", "Other", "Weekly Report"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateSave::Proposal(c.caption, c.subject), c.proposal)
            << qPrintable(c.subject);
}

class TemplateSaveTest : public ::testing::Test {
protected:
    // Each test starts with a templates folder whose list already names "Weekly", so the overwrite
    // question can be reached.
    void SetUp() override {
        Mailcore::Tips::Folder(Testing::WriteKeyTipsFile(tips.path()));
        QDir().mkpath(folder);
        Write(list, "Weekly\r\n");
    }
    // A message with subject "Other" and a body; that subject is the name offered in the input
    // prompt unless the caption names an open template.
    std::optional<QString> Run(bool nothingToSave = false,
                               const QString& caption = "Corvimo - New Message") {
        Mailcore::TemplateData data;
        data.Subject = "Other";
        data.Content = "Body";
        return TemplateSave(folder).Run(data, nothingToSave, caption);
    }
    QStringList Files() const { return QDir(folder).entryList(QDir::Files); }

    QTemporaryDir tips, dir;
    QString folder = dir.filePath("templates");
    QString list = Mailcore::TemplateName::ListFile(folder);
    Testing::ScriptedPrompter prompter;
};

TEST_F(TemplateSaveTest, NothingToSaveOrNoNameWritesNothing) {
    // With nothing to save, the only prompt is NEED_INFO. With no typed answers left, the name
    // prompt is refused; nothing is returned, and only the list file exists.
    EXPECT_FALSE(Run(true));
    EXPECT_EQ(prompter.Take(), QStringList({"Information: NEED_INFO"}));
    EXPECT_FALSE(Run());
    EXPECT_EQ(prompter.Take(), QStringList({"Input: INPUT_NAME [Other]"}));
    EXPECT_EQ(Files(), QStringList({"templates.dll"}));
}

TEST_F(TemplateSaveTest, RefusedNamesAndADeclinedOverwriteAskAgain) {
    // "?*" and ".." are refused as names. "weekly" matches the listed "Weekly" ignoring case, and
    // its overwrite is declined. "WEEKLY " is trimmed before the question, and accepted.
    prompter.typed = {"?*", "..", "weekly", "WEEKLY "};
    prompter.boxAnswers = {
        Testing::ScriptedPrompter::Answer::Ok, Testing::ScriptedPrompter::Answer::Ok,
        Testing::ScriptedPrompter::Answer::No, Testing::ScriptedPrompter::Answer::Yes};
    EXPECT_EQ(Run(), "Weekly");
    EXPECT_EQ(prompter.Take(),
              QStringList({"Input: INPUT_NAME [Other]", "Exclamation: TEMP_NAME_INVALID",
                           "Input: INPUT_NAME [Other]", "Exclamation: TEMP_NAME_INVALID",
                           "Input: INPUT_NAME [Other]", "YesNo: 'weekly' TEMP_EXISTS",
                           "Input: INPUT_NAME [Other]", "YesNo: 'WEEKLY' TEMP_EXISTS"}));
    // The overwrite keeps the list's existing spelling, and the save returns "Weekly", so the list
    // is unchanged while the head and content files appear.
    EXPECT_EQ(Read(list), "Weekly\r\n");
    EXPECT_EQ(Files(), QStringList({"content_Weekly.dll", "head_Weekly.dll", "templates.dll"}));
}

TEST_F(TemplateSaveTest, TheOpenTemplateSavedUnderItsOwnNameAsksNothing) {
    prompter.typed = {"Weekly"};
    // Saving under the name in the Edit caption overwrites without the YesNo question.
    EXPECT_EQ(Run(false, "Corvimo - Edit \"Weekly\""), "Weekly");
    EXPECT_EQ(prompter.Take(), QStringList({"Input: INPUT_NAME [Weekly]"}));
}

TEST_F(TemplateSaveTest, AFailedWriteIsReportedAndListsNothing) {
    // A directory in place of the head file makes the write fail. The second recorded prompt is
    // the failure naming that path, and the list does not gain "Broken".
    QDir().mkpath(folder + "/head_Broken.dll");
    prompter.typed = {"Broken"};
    EXPECT_FALSE(Run());
    EXPECT_EQ(prompter.Take().value(1),
              "Exclamation: '" + folder + "/head_Broken.dll' SAVE_FAILED");
    EXPECT_EQ(Read(list), "Weekly\r\n");
}

TEST(MessagePrinter, APlainBodyPrintsWithItsBlankLinesAndNoPrinterIsSaid) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    // Every printer the source hands out writes a PDF to pdf, so the printed text can be read
    // back.
    MessagePrinter::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    EXPECT_TRUE(MessagePrinter::PrintPlain("  First line\n\n\nFourth line"));
    QProcess text;
    // -layout keeps the page's line structure, so blank lines survive as empty lines in the
    // output.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Three newlines between the two lines mean both blank lines were printed.
    EXPECT_TRUE(printed.contains(QRegularExpression("First line\\n\\n\\nFourth line")))
        << qPrintable(printed);

    // A source that yields no printer makes PrintPlain return false. The source is then emptied so
    // other tests get the default.
    MessagePrinter::SetPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    EXPECT_FALSE(MessagePrinter::PrintPlain("text"));
    MessagePrinter::SetPrinterSource({});
}

} // namespace
