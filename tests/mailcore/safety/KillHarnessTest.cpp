// Edits killed at random points (before a random one of the calls by which they change files):
// after each kill, and after the normal run that follows, the files parse, no line is lost or
// doubled, a default names a stored line and every template subject reads back as written.
#include "SafetyHome.h"

#include "foundation/LineFile.h"
#include "foundation/Registry.h"
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/RecordFiles.h"
#include "mailcore/services/MacroStore.h"
#include "mailcore/services/RecordLists.h"
#include "mailcore/services/SignatureStore.h"
#include "mailcore/services/TemplateName.h"
#include "mailcore/services/TemplateReader.h"
#include "mailcore/services/TemplateUpgrade.h"
#include "mailcore/services/TemplateWriter.h"
#include "mailcore/transfer/DataImport.h"
#include "platform/files/AtomicFileGroup.h"
#include "platform/ini/IniFile.h"
#include "tests/support/KillPoints.h"
#include "tests/support/TableShard.h"

#include <QDir>
#include <QSet>

#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace Mailcore;
using Platform::IniFile;

namespace {

// Number of killed runs a test makes when it passes no count of its own; Hammer splits it over the
// shard's part and, with several lanes, over the lanes.
constexpr int Runs = 200;

// Fixture for the kill tests: Hammer and Lane drive the killed and normal runs, Lines reads a
// record file back as one tab-joined string per record, and paths gives the data files every test
// edits.
class KillHarness : public SafetyHome {
protected:
    // Runs edit in a child process killed before a random one of the calls by which a whole
    // edit changes files, then checks; then runs it to its end here and checks again. With
    // several lanes, each lane is a process of its own working on its own files (the functions
    // get the lane's number) and takes its share of the runs. A test that CTest runs in parts
    // (TableShard.h) runs its part's share of the runs, from a seed of its own.
    void Hammer(const std::function<void(int lane)>& prepare,
                const std::function<void(int lane, int run)>& edit,
                const std::function<void(int lane, int run)>& check, int lanes = 1,
                int runs = Runs) {
        // The shard's Share of the run count and its index (which goes into the seed) both come
        // from here, so every part of a sharded test draws different kill points.
        const auto shard = Testing::TableShard::FromEnvironment();
        // With one lane no process is forked: the lane runs in this process on the fixture's
        // files.
        if (lanes == 1)
            return Lane(prepare, edit, check, 0, shard.Share(runs), shard.index);
        std::vector<pid_t> children;
        for (int lane = 0; lane < lanes; ++lane) {
            // Each lane is a child process with its own working files; the parent only collects
            // exit codes.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Lane(prepare, edit, check, lane, shard.Share(runs) / lanes, shard.index);
                // _exit ends the child without returning into the test body or running exit
                // handlers; the child's gtest failures reach the parent only as exit code 1.
                _exit(HasFailure() ? 1 : 0);
            }
            children.push_back(child);
        }
        // Waits for every lane, so the test does not end while a child still writes files; any
        // lane's failure fails the test once, with the message below.
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a lane failed";
        }
    }

    // One lane's whole sequence: an unkilled first edit that counts the changes, then runs that
    // each pair a killed edit with a full one, with a check after each.
    void Lane(const std::function<void(int)>& prepare, const std::function<void(int, int)>& edit,
              const std::function<void(int, int)>& check, int lane, int runs, int part) {
        // Fixed base seed plus the lane and 1000 times the part, so a failing run can be replayed:
        // lane 2 of part 1 always draws from base + 1002.
        std::mt19937 random(20261214 + lane + 1000 * part);
        prepare(lane);
        // The first edit, counted to its end, sets the range of the points to kill at.
        const int changes = Testing::RunKilledAt([&] { edit(lane, 0); }, 0).changes;
        // Run number 0 is positive in the checks' sense, so the first full edit is held to the
        // strict expectations.
        check(lane, 0);
        // Guards the distribution below: with zero changes the range would be 1..0, which is not
        // valid.
        ASSERT_GT(changes, 0);
        // Kill points run from 1 to changes inclusive, each a point before one of the counted
        // file-changing calls.
        std::uniform_int_distribution<int> point(1, changes);
        int killedMidway = 0;
        // After the killed edit the check gets -run, which tells it the files may hold a cut-short
        // edit; the same edit then runs to its end here and is checked with +run.
        for (int run = 1; run <= runs; ++run) {
            SCOPED_TRACE(run);
            prepare(lane);
            // killed counts 1 when the child really was killed before finishing; an edit that
            // changed fewer files than the first one may run past its point.
            killedMidway += Testing::RunKilledAt([&] { edit(lane, run); }, point(random)).killed;
            check(lane, -run);
            edit(lane, run);
            check(lane, run);
            // Stops at the first failing run so its trace is not buried under the failures that
            // follow.
            if (HasFailure())
                return;
        }
        // Only an edit that changes less than the first one escapes its kill.
        EXPECT_GT(killedMidway, runs / 2) << "the kills should land inside the edit";
    }

    // Records are parsed by RecordLists::Records, so line ends and record splitting follow the
    // product's own reader, not a plain text split.
    static QStringList Lines(const QString& file) {
        QStringList lines;
        for (const QStringList& fields : RecordLists::Records(file))
            lines << fields.join(u'\t');
        return lines;
    }

    const DataPaths& paths = DataFolders::Paths();
};

// Server and password carry the run number, so each run's line differs from the previous one;
// every other field is the same in every run.
SMTPAccount Account(int run) {
    SMTPAccount account;
    account.Server = QStringLiteral("smtp%1.example.org").arg(run);
    account.Port = QStringLiteral("25");
    account.Logon = true;
    account.User = QStringLiteral("user");
    account.Password = QStringLiteral("pw%1").arg(run);
    account.DispName = QStringLiteral("Ann Lee");
    account.EmailAddr = QStringLiteral("ann@example.org");
    return account;
}

} // namespace

TEST_F(KillHarness, AccountEditedAsTheDefault) {
    QStringList others;
    for (int i = 0; i < 4; ++i)
        others << *Account(1000 + i).ToLine();
    // Starts the file with the first two unrelated accounts; the edited account becomes the third
    // record and two more follow, giving the five lines the check expects.
    Write(paths.psSMTPFile, (others.mid(0, 2).join("\r\n") + "\r\n").toLatin1());
    const QString first = RecordFiles::SaveSMTPAccount("ED", {}, Account(0), {});
    // Makes the edited line the default, so each edit must move the default with the line it
    // changes.
    ASSERT_TRUE(IniFile::Write(paths.psOptionsFile, "SMTP Account", "Default", first));
    // ASSERT inside the lambda only returns from the lambda; the test goes on even if the append
    // failed.
    const auto append = [&](const QString& line) {
        QFile file(paths.psSMTPFile);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write((line + "\r\n").toLatin1());
    };
    append(first);
    for (const QString& line : others.mid(2))
        append(line);

    Hammer([](int) {},
           [&](int, int run) {
               // The edited line is read from the file each time, because the previous run, full
               // or cut short, may have replaced it.
               const QString current = Lines(paths.psSMTPFile).at(2);
               // The options in memory are given the current line too.
               Options::Shared().psSMTPOpt[0] = current;
               // "ED" replaces the line given as the last argument with the new account.
               RecordFiles::SaveSMTPAccount("ED", {}, Account(run), current);
           },
           [&](int, int) {
               const QStringList lines = Lines(paths.psSMTPFile);
               // Five lines: an edit neither drops nor doubles a record, cut short or not.
               ASSERT_EQ(lines.size(), 5);
               EXPECT_EQ(lines.mid(0, 2), others.mid(0, 2));
               EXPECT_EQ(lines.mid(3), others.mid(2));
               // The edited record keeps all 11 tab-separated fields, the count the Account lines
               // in ForeignFilesTest also have.
               EXPECT_EQ(lines[2].split(u'\t').size(), 11);
               const QString key = Options::ReadKey("SMTP Account", "Default");
               // After a kill the default may be empty, but it never names a line that is not in
               // the file.
               EXPECT_TRUE(key.isEmpty() || lines.contains(key)) << key.toStdString();
           });
    // The normal run leaves the default on the edited line.
    EXPECT_EQ(Options::ReadKey("SMTP Account", "Default"), Lines(paths.psSMTPFile).at(2));
}

// Five signatures are saved first; each edit rewrites the text of one, run 7 picking names[2],
// "Three".
TEST_F(KillHarness, SignatureSavedAgain) {
    const SignatureStore store(paths.psSignsPath, paths.psSignsFile);
    const QStringList names{"One", "Two", "Three", "Four", "Five"};
    for (const QString& name : names)
        ASSERT_TRUE(store.SaveSignature("A", {}, name, "text of " + name, {}));
    Hammer([](int) {},
           [&](int, int run) {
               // "M" with the old name and no new one keeps the signature's name and replaces only
               // its text.
               store.SaveSignature("M", names[qAbs(run) % 5], {},
                                   QStringLiteral("text %1").arg(run), {});
           },
           [&](int, int) {
               QStringList stored;
               for (const QString& line : Lines(paths.psSignsFile))
                   stored << line.section(u'\t', 0, 0);
               // Exactly five names and the same set: a kill neither loses, doubles nor renames a
               // signature.
               ASSERT_EQ(stored.size(), 5) << stored.join(u',').toStdString();
               EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()),
                         QSet<QString>(names.begin(), names.end()));
               for (const QString& name : names)
                   EXPECT_TRUE(store.Text(name).startsWith(u"text ")) << name.toStdString();
           });
}

TEST_F(KillHarness, MacrosToppedUpAndRefreshed) {
    const MacroStore store(paths.psMacrosFile);
    const QString account = *Account(0).ToLine();
    const QStringList defaults = MacroStore::DefaultLines();
    // Each run starts from an empty macros file, so every edit fills in the defaults anew.
    Hammer([&](int) { Write(paths.psMacrosFile, {}); },
           [&](int, int) {
               // Loading the menu fills an empty file with the default macros; UpdateMyMacros then
               // sets the values taken from the account line.
               store.LoadMacroMenu();
               store.UpdateMyMacros(account);
           },
           [&](int, int run) {
               const QStringList lines = Lines(paths.psMacrosFile);
               // Either the kill came before the file was written or all 20 lines are there; a
               // part-written file fails.
               ASSERT_TRUE(lines.isEmpty() || lines.size() == 20) << lines.size();
               QSet<QString> names;
               for (const QString& line : lines)
                   names.insert(line.section(u'\t', 0, 0));
               EXPECT_EQ(names.size(), lines.size()) << "a macro line doubled";
               // Only a finished edit must show the account's display name in the full-name macro.
               if (run >= 0) {
                   EXPECT_TRUE(lines.contains("{My Full Name}\tAnn Lee\tMy Information\tU"));
               }
           });
}

// Four lanes each upgrade 200 template heads in a folder of their own; an upgrade stores each
// Subject as Base64 of its UTF-8 bytes, and a cut-short upgrade must never encode a subject twice.
TEST_F(KillHarness, TemplatesUpgradedExactlyOnce) {
    constexpr int Heads = 200;
    const auto folder = [&](int lane) -> QString {
        return paths.psTemplatesPath + QStringLiteral("/lane%1").arg(lane);
    };
    const auto options = [&](int lane) -> QString {
        return folder(lane) + "/options.ini";
    };
    const auto subject = [](int i) -> QString {
        // The non-ASCII letters make the encoding visible: a subject read through the wrong
        // encoding would not compare equal.
        return QStringLiteral("Subject %1 grüße").arg(i);
    };
    const auto head = [&](int lane, int i) -> QString {
        return folder(lane) + QStringLiteral("/head_T%1.dll").arg(i);
    };
    Hammer(
        [&](int lane) {
            QDir().mkpath(folder(lane));
            for (int i = 0; i < Heads; ++i)
                Write(head(lane, i),
                      ("[Head]\r\nSender=desk@example.org\r\nSubject=" + subject(i) + "\r\n")
                          .toUtf8());
            // Prepare rewrites every head, drops the upgrade's record file and empties the options
            // file, so every run starts from the same not-yet-upgraded state.
            QFile::remove(folder(lane) + "/" + TemplateUpgrade::RecordFile);
            Write(options(lane), {});
        },
        [&](int lane, int run) {
            // Every other normal run starts with the options file lost.
            if (run > 0 && run % 2 == 0)
                Write(options(lane), {});
            // The upgrade is given the lane's own folder and options file, so lanes never touch
            // each other's files.
            TemplateUpgrade(folder(lane), options(lane)).UpgradeTemplates();
        },
        [&](int lane, int run) {
            for (int i = 0; i < Heads; ++i) {
                const QString stored = IniFile::Read(head(lane, i), "Head", "Subject");
                // A subject not yet upgraded does not decode back to itself, and one encoded twice
                // decodes to Base64 text; either fails the strict test below.
                const QString decoded =
                    QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
                if (run >= 0) {
                    ASSERT_EQ(decoded, subject(i)) << i;
                } else {
                    // After a kill each head may still be plain, but a partly written or doubly
                    // encoded subject matches neither.
                    ASSERT_TRUE(stored == subject(i) || decoded == subject(i)) << i;
                }
            }
        },
        4);
}

TEST_F(KillHarness, TemplatesSavedWholeOrNotAtAll) {
    const TemplateWriter writer(paths.psTemplatesPath);
    // About 20000 characters of content make each template file large, and the tag at its end
    // shows whether the content is whole.
    const auto data = [](const QString& tag) {
        TemplateData d;
        d.Subject = "subject " + tag;
        d.To = "to" + tag + "@example.org";
        d.Content = "<html><body>" + QString(20000, u'x') + tag + "</body></html>";
        return d;
    };
    const auto tagOf = [](const TemplateData& d) {
        // Subject is "subject " plus the tag; mid(8) skips those eight characters.
        return d.Subject.mid(8);
    };
    Hammer([](int) {},
           [&](int, int run) {
               // Each run overwrites "Weekly" and adds a new template, so new ones pile up from
               // run to run.
               const QString tag = QString::number(qAbs(run));
               writer.Write("Weekly", data(tag));
               writer.Write("New " + tag, data(tag));
           },
           [&](int, int run) {
               // Reading completes a save that was cut short.
               const TemplateData weekly = TemplateReader(paths.psTemplatesPath).Read("Weekly");
               const QString tag = tagOf(weekly);
               // After a killed run 5, checked as -5, Weekly may hold this run's tag "5" or the
               // previous run's "4"; a normal run holds only its own.
               EXPECT_TRUE(tag == QString::number(qAbs(run)) ||
                           (run < 0 && tag == QString::number(-run - 1)))
                   << tag.toStdString();
               // The To address and content must carry the same tag as the subject, so Weekly is
               // never a mix of two saves.
               EXPECT_EQ(weekly.To, "to" + tag + "@example.org");
               EXPECT_TRUE(weekly.Content.endsWith(tag + "</body></html>"));
               const QStringList listed = Lines(TemplateName::ListFile(paths.psTemplatesPath));
               // No template name is listed twice.
               EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
               const QDir folder(paths.psTemplatesPath);
               QStringList heads;
               for (const QString& head : folder.entryList({"head_*.dll"}))
                   heads << head.mid(5).chopped(4);
               heads.sort();
               QStringList sorted = listed;
               sorted.sort();
               ASSERT_EQ(heads, sorted) << "a template without its list line, or the reverse";
               // The last two new ones: the one a kill may have cut short and the one before.
               for (const QString& name : listed.mid(qMax(0, listed.size() - 2))) {
                   const TemplateData read = TemplateReader(paths.psTemplatesPath).Read(name);
                   EXPECT_EQ(read.To, "to" + tagOf(read) + "@example.org") << name.toStdString();
                   EXPECT_TRUE(read.Content.endsWith(tagOf(read) + "</body></html>"));
               }
               // After reading no staging or journal files remain in the templates folder.
               EXPECT_TRUE(folder
                               .entryList({".corvimo-stage-*", ".corvimo-journal"},
                                          QDir::Files | QDir::Hidden)
                               .isEmpty());
           });
}

// An import of templates and signatures killed anywhere, then the next start: each template
// (head, body, schedule, list line) and each signature (list line and text) is wholly the local
// one or wholly the imported one, and what the import does not bring is as it was.
TEST_F(KillHarness, ImportKilledAnywhere) {
    // Local data folders and the export's folders, each ending in a slash so file names can be
    // appended directly.
    const QString t = paths.psTemplatesPath + u'/';
    const QString s = paths.psSignsPath + u'/';
    const QString source = Home() + "/export";
    const QString kt = source + "/KorbData/data/templates/";
    const QString ks = source + "/KorbData/data/signs/";
    ASSERT_TRUE(QDir().mkpath(kt) && QDir().mkpath(ks));
    // A template's version shows in its head, its body and its schedule's time.
    const auto templ = [](const QString& folder, const QString& name, const QString& tag,
                          const char* time) {
        Write(folder + "head_" + name + ".dll",
              ("[Head]\r\nTo=" + tag + "@example.org\r\n").toUtf8());
        Write(folder + "content_" + name + ".dll", ("body " + tag).toUtf8());
        // The schedule starts with a ten-character kind field, so the time sits at offsets 10 to
        // 14; versionOf reads it with mid(10, 5).
        if (time)
            Write(folder + "sche_" + name + ".dll", QByteArray("Daily     ") + time + "\r\n");
    };
    templ(kt, "Weekly", "new", nullptr); // the export's has no schedule: the local one goes
    templ(kt, "Daily", "new", "10:00");
    templ(kt, "Added", "new", "10:00");
    // The export brings Weekly, Daily and Added; Mine exists only locally and must stay as it is.
    Write(kt + "templates.dll", "Weekly\r\nDaily\r\nAdded\r\n");
    // Every exported signature has an empty link field.
    Write(ks + "signs.dll", "Plain\t\r\nLinked\t\r\nAdded\t\r\n");
    for (const char* name : {"Plain", "Linked", "Added"})
        Write(ks + "sign_" + name + ".dll", QByteArray("new ") + name);
    const QByteArray localOnly = "[Head]\r\nTo=mine@example.org\r\n";
    // The local Linked signature points to this path and has no text file of its own, so its
    // sign_Linked.dll appears only when the import replaces it.
    const QString linked = Home() + "/linked.txt";

    // Every run rebuilds both folders: old Weekly and Daily with 09:00 schedules, the local-only
    // Mine, and the local signature list.
    const auto prepare = [&](int) {
        for (const QString& folder : {paths.psTemplatesPath, paths.psSignsPath}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        templ(t, "Weekly", "old", "09:00");
        templ(t, "Daily", "old", "09:00");
        Write(t + "head_Mine.dll", localOnly);
        Write(paths.psTemplatesFile, "Weekly\r\nDaily\r\nMine\r\n");
        Write(paths.psSignsFile, ("Plain\t\r\nLinked\t" + linked + "\r\nMine\t\r\n").toUtf8());
        Write(s + "sign_Plain.dll", "old Plain");
        Write(s + "sign_Mine.dll", "mine");
    };
    // Returns a template's tag from its head's To address, checking that body and schedule belong
    // to that same version; an empty read of the head means the template must be wholly absent.
    const auto versionOf = [&](const QString& name) -> QString {
        const QByteArray head = Read(t + "head_" + name + ".dll");
        const QString tag = QString::fromUtf8(head).section("To=", 1).section(u'@', 0, 0);
        const QByteArray content = Read(t + "content_" + name + ".dll");
        const QByteArray schedule = Read(t + "sche_" + name + ".dll");
        if (head.isEmpty()) {
            EXPECT_TRUE(content.isEmpty() && schedule.isEmpty()) << name.toStdString();
            return {};
        }
        // Old versions keep 09:00; the new Weekly has no schedule because the export brings none,
        // and the other new ones have 10:00.
        const QByteArray time = tag == u"old" ? "09:00" : (name == u"Weekly" ? "" : "10:00");
        EXPECT_EQ(content, ("body " + tag).toUtf8()) << name.toStdString();
        EXPECT_EQ(schedule.isEmpty() ? QByteArray() : schedule.mid(10, 5), time)
            << name.toStdString();
        return tag;
    };
    const auto lines = [](const QString& file) {
        return Fundal::LineFile::Split(QString::fromUtf8(Read(file)));
    };
    const auto check = [&](int, int run) {
        // The next start.
        Platform::AtomicFileGroup::Recover(paths.psTemplatesPath);
        Platform::AtomicFileGroup::Recover(paths.psSignsPath);
        const QStringList listed = lines(paths.psTemplatesFile);
        // The local order of the first three entries stays; an imported Added may only follow
        // them.
        EXPECT_EQ(listed.mid(0, 3), (QStringList{"Weekly", "Daily", "Mine"}));
        for (const char* name : {"Weekly", "Daily"})
            EXPECT_EQ(versionOf(name), run >= 0 ? "new" : versionOf(name)) << name;
        const QString added = versionOf("Added");
        EXPECT_TRUE(added.isEmpty() || added == u"new");
        // Added is listed exactly when its head exists, so a list line never points to a missing
        // template and no template is left unlisted.
        EXPECT_EQ(listed.contains("Added"), !added.isEmpty());
        if (run >= 0) {
            EXPECT_EQ(added, "new");
        }
        EXPECT_EQ(Read(t + "head_Mine.dll"), localOnly);

        const QStringList signs = lines(paths.psSignsFile);
        // The local-only Mine stays the third entry with an empty link field.
        EXPECT_EQ(signs.value(2), "Mine\t") << signs.join(u'|').toStdString();
        EXPECT_EQ(Read(s + "sign_Mine.dll"), "mine");
        EXPECT_TRUE(Read(s + "sign_Plain.dll") == "old Plain" ||
                    Read(s + "sign_Plain.dll") == "new Plain");
        // Linked is either still the local entry with its link or the imported one with an empty
        // link and its own text.
        const bool linkedStill = signs.contains("Linked\t" + linked);
        EXPECT_EQ(Read(s + "sign_Linked.dll"), linkedStill ? "" : "new Linked");
        EXPECT_TRUE(linkedStill || signs.contains("Linked\t"));
        EXPECT_EQ(Read(s + "sign_Added.dll"), signs.contains("Added\t") ? "new Added" : "");
        if (run >= 0) {
            // After a full import Linked's link is gone and Added follows Mine.
            EXPECT_EQ(signs, (QStringList{"Plain\t", "Linked\t", "Mine\t", "Added\t"}));
        }
        for (const QString& folder : {paths.psTemplatesPath, paths.psSignsPath})
            EXPECT_TRUE(
                QDir(folder)
                    .entryList({".corvimo-stage-*", ".corvimo-journal"}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    };
    // One lane and only 50 runs.
    Hammer(
        prepare,
        [&](int, int) {
            // Imports only the two named categories from the export folder.
            DataImport(paths).Run(DataImport::Source::Export, source,
                                  {"Templates (Includes Schedule)", "Signatures"});
        },
        check, 1, 50);
}

TEST_F(KillHarness, DefaultSenderEditedAsOne) {
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines << QStringLiteral("Name %1\tsender%1@example.org\t").arg(i);
    Write(paths.psSendersFile, (lines.join("\r\n") + "\r\n").toUtf8());
    // Name 1 is made the default, so each edit changes the default sender's line.
    ASSERT_TRUE(RecordFiles::WriteDefaultSender("Name 1", "sender1@example.org"));
    Hammer([](int) {},
           [&](int, int run) {
               const QStringList now = Lines(paths.psSendersFile);
               // The second line is always the one edited; value(2) gives an empty third field if
               // the line has only two.
               const QStringList old = now.at(1).split(u'\t');
               // Adding 10 keeps the new tags apart from the first senders' 0 to 2.
               const QString tag = QString::number(qAbs(run) + 10);
               RecordFiles::SaveSender("ED", {},
                                       {"Name " + tag, "sender" + tag + "@example.org", {}},
                                       {old.at(0), old.at(1), old.value(2)});
           },
           [&](int, int) {
               const QString name = Options::ReadKey("Sender", "Default.DispName");
               const QString address = Options::ReadKey("Sender", "Default.EmailAddr");
               EXPECT_EQ("sender" + name.mid(5) + "@example.org", address)
                   << "name and address of two senders";
               EXPECT_EQ(Lines(paths.psSendersFile).size(), 3);
           });
}

TEST_F(KillHarness, IniKeysWritten) {
    const QString file = Home() + "/keys.ini";
    // The Keep section is never written by the edits and must survive every one of them.
    Write(file, "[Keep]\r\nfirst=1\r\n");
    Hammer([](int) {},
           [&](int, int run) {
               // Twenty separate writes per edit, so a kill can leave some keys at this run's
               // value and the rest at the previous one.
               for (int k = 0; k < 20; ++k)
                   IniFile::Write(file, "Keys", QStringLiteral("k%1").arg(k),
                                  QStringLiteral("v%1").arg(qAbs(run)));
           },
           [&](int, int run) {
               const QString text = QString::fromLatin1(Read(file));
               EXPECT_EQ(IniFile::Read(file, "Keep", "first"), "1");
               for (int k = 0; k < 20; ++k) {
                   const QString value = IniFile::Read(file, "Keys", QStringLiteral("k%1").arg(k));
                   EXPECT_TRUE(value == QStringLiteral("v%1").arg(qAbs(run)) ||
                               (run < 0 && value == QStringLiteral("v%1").arg(-run - 1)))
                       << k << " " << value.toStdString();
                   // Each key occurs exactly once in the file, so no write doubled a key.
                   EXPECT_EQ(text.count(QStringLiteral("k%1=").arg(k)), 1);
               }
           });
}

TEST_F(KillHarness, RegistryValuesWritten) {
    Fundal::Registry registry;
    const QString key = QStringLiteral("Software\\Zelo\\Harness");
    Hammer([](int) {},
           [&](int, int run) {
               // Five values per edit, each written on its own.
               for (int k = 0; k < 5; ++k)
                   registry.WriteRegKey(
                       Fundal::Registry::REG_SZ, Fundal::Registry::HKEY_CURRENT_USER, key,
                       QStringLiteral("k%1").arg(k), QStringLiteral("v%1").arg(qAbs(run)));
           },
           [&](int, int run) {
               // The first full edit created all five values, so the count stays five after every
               // later kill.
               EXPECT_EQ(registry.GetRegKeyItems(Fundal::Registry::HKEY_CURRENT_USER, key), 5);
               for (int k = 0; k < 5; ++k) {
                   const QString value = registry.ReadRegKey(Fundal::Registry::HKEY_CURRENT_USER,
                                                             key, QStringLiteral("k%1").arg(k));
                   // As with the ini keys, after a kill each value is this run's or the previous
                   // run's.
                   EXPECT_TRUE(value == QStringLiteral("v%1").arg(qAbs(run)) ||
                               (run < 0 && value == QStringLiteral("v%1").arg(-run - 1)))
                       << k << " " << value.toStdString();
               }
           });
}
