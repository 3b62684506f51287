/*
 * Checks two behaviours: how recipient text is split into contacts, and how the date line in a
 * built template's log reflects the stored value or the clock. Build writes a template head into
 * the data folder and removes any earlier log. It then reads the stored template back, builds the
 * message against the fixture's fixed clock and returns the log's lines. Each date case therefore
 * depends on the clock set before Build runs.
 */
#include "scheduler/TemplateMessage.h"

#include "SchedulerFixture.h"

namespace {

using Tavrels::TemplateMessage;

// Renders each contact as "name|address" so a whole list compares as one string list; Item is
// indexed from 1 through Count().
QStringList Contacts(Qpx::Contacts& list) {
    QStringList found;
    for (int i = 1; i <= list.Count(); ++i)
        found << list.Item(qint16(i))->DispName() + u'|' + list.Item(qint16(i))->EmailAddr();
    return found;
}

// The table pins the splitting rules exactly: empty pieces and a lone comma give no contact,
// leading spaces stay in names, and a quoted name may hold a comma without splitting the entry.
TEST(TemplateMessageRules, RecipientTextsBecomeContacts) {
    const struct {
        const char* text;
        QStringList contacts;
    } cases[] = {
        {"", {}},
        {",", {}},
        {"a@x.org", {"|a@x.org"}},
        {" a@x.org, Bee <b@x.org>,", {"|a@x.org", "Bee|b@x.org"}},
        {"Ann<a@x.org>", {"An|a@x.org"}},
        {"<a@x.org>", {"|<a@x.org>"}},
        {" Ann <a@x.org>", {" Ann|a@x.org"}},
        {"\"Lee, Ann\" <a@x.org>", {"Lee, Ann|a@x.org"}},
        {"\"Lee, Ann\" <a@x.org>, b@x.org", {"Lee, Ann|a@x.org", "|b@x.org"}},
    };
    for (const auto& c : cases) {
        Qpx::Contacts list;
        TemplateMessage::FillList(list, QString::fromUtf8(c.text));
        EXPECT_EQ(Contacts(list), c.contacts) << c.text;
    }
}

class TemplateMessageTest : public SchedulerTest::DataFolderTest {
protected:
    QStringList Build(const QMap<QString, QString>& head) {
        WriteHead("T", head);
        const QString logFile = root.filePath("run.log");
        // Removing the log first means the returned lines come only from this build.
        QFile::remove(logFile);
        const auto stored = Mailcore::TemplateReader(paths.psTemplatesPath).ReadStored("T");
        EXPECT_TRUE(stored);
        // value_or keeps the call going with an empty Stored, so a failed read shows as the EXPECT
        // above instead of a crash.
        TemplateMessage::BuildTemplateMessage(stored.value_or(Mailcore::TemplateReader::Stored()),
                                              paths.psZipsPath, {}, Mailcore::SendLog(logFile),
                                              clock);
        return Lines(logFile);
    }
    SchedulerTest::FixedClock clock;
};

TEST_F(TemplateMessageTest, DateLineForStoredActualAndMalformedValues) {
    // Every fallback case expects exactly this fixed local time, so the clock must be set before
    // any Build.
    clock.SetLocal({2024, 1, 5}, {9, 15, 7});
    const struct {
        const char* stored;
        const char* logged;
    } cases[] = {
        {"20240105 14:30:00", "Date & Time: Fri, 5 Jan 2024 14:30:00"},
        {"Actual", "Date & Time: Fri, 5 Jan 2024 09:15:07"},
        {"", "Date & Time: Fri, 5 Jan 2024 09:15:07"},
        {"2024-01-05 14:30", "Date & Time: Fri, 5 Jan 2024 09:15:07"},
        {"20241305 14:30:00", "Date & Time: Fri, 5 Jan 2024 09:15:07"},
    };
    // Only a value shaped like "yyyyMMdd hh:mm:ss" with a real month is logged as stored;
    // "Actual", empty, a dashed form and month 13 all fall back to the clock's time.
    for (const auto& c : cases)
        EXPECT_TRUE(Build({{"Date & Time", c.stored}}).contains(QLatin1String(c.logged)))
            << c.stored;
}

} // namespace
