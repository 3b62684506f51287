// The scheduler's send run against a data folder that others change at random points: the real
// QueueSender, TemplateStore, TemplatesImport and folder lock on real files, a real SMTP server
// that counts. The seed is printed; CORVIMO_SIM_SEED repeats a run, CORVIMO_SIM_SEQUENCES sets
// how many sequences it plays and CORVIMO_SIM_FIRST the first one
// (bench/data_folder_simulation.sh plays many more).
#include "scheduler/FolderClaim.h"
#include "scheduler/LazySendRunner.h"
#include "scheduler/QueueSender.h"

#include "SchedulerFixture.h"

#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateStore.h"
#include "mailcore/transfer/TemplatesImport.h"
#include "mailcore/transfer/TreeCopier.h"
#include "platform/files/CreationGate.h"
#include "platform/files/FolderLock.h"
#include "platform/ini/IniFile.h"
#include "platform/process/FolderInstanceLock.h"
#include "tests/support/TableShard.h"
#include "tests/support/peers/SmtpServer.h"

#include <QDirIterator>
#include <QHash>
#include <QSet>

#include <filesystem>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SchedulerTest::FixedClock;
using Lock = Platform::FolderInstanceLock;

// What a kill -9 of the sender does to the run: it ends where it is, nothing more is written.
struct Killed {};

quint64 EnvNumber(const char* name, quint64 otherwise) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : otherwise;
}

QByteArray Decoded(const QByteArray& mail) {
    // The bodies go base64 encoded: every such part, decoded.
    QByteArray text;
    static const QByteArray marker = "Content-Transfer-Encoding: base64\r\n";
    for (qsizetype at = mail.indexOf(marker); at >= 0; at = mail.indexOf(marker, at + 1)) {
        const qsizetype begin = mail.indexOf("\r\n\r\n", at);
        if (begin < 0)
            break;
        qsizetype end = mail.indexOf("\r\n\r\n", begin + 4);
        const qsizetype boundary = mail.indexOf("\r\n--", begin + 4);
        if (end < 0 || (boundary >= 0 && boundary < end))
            end = boundary < 0 ? mail.size() : boundary;
        text += QByteArray::fromBase64(mail.mid(begin + 4, end - begin - 4).replace("\r\n", ""));
    }
    return text;
}

// One sequence: a data folder with a few queued templates, runs of the sender, and an adversary
// that acts before runs and before messages. Play() gives what broke an invariant.
class Sequence {
public:
    Sequence(int number, quint64 seed, Peers::SmtpServer& server, const QString& base,
             const FixedClock& clock)
        : number_(number), random_(seed + quint64(number)), server_(server), clock_(clock),
          paths_(Mailcore::DataPaths::FromRoot(base + QStringLiteral("/s%1").arg(number))),
          store_(paths_.psTemplatesPath, paths_.psTemplatesFile, paths_.QueuesFile) {}

    QStringList Play() {
        Prepare();
        const qsizetype before = server_.messages().size();
        const int runs = Between(2, 5);
        for (int run = 0; run < runs; ++run) {
            for (int k = Between(0, 2); k > 0; --k)
                Act(false);
            Send();
        }
        Settle();
        return Check(server_.messages().mid(before));
    }

private:
    struct Template {
        QString token;
        QStringList to;
        bool deleted = false;
        bool unwatched = false; // moved by hand while it was not being sent
        QSet<QString> names;    // every name it had
    };

    int Between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <typename T> const T& Pick(const QList<T>& list) {
        return list[Between(0, int(list.size()) - 1)];
    }

    QString File(const char* prefix, const QString& name) const {
        return paths_.psTemplatesPath + u'/' + prefix + name + ".dll";
    }
    QString Fresh() { return QStringLiteral("N%1").arg(++names_); }
    QStringList Heads() const { return Mailcore::TemplateId::HeadNames(paths_.psTemplatesPath); }
    QStringList Queue() const {
        return Mailcore::SendQueue(paths_.QueuesFile).Names().value_or(QStringList());
    }
    // The template a head stands for, by its body; -1 for a copy or an unknown body.
    int Origin(const QString& name) const {
        if (copies_.contains(name))
            return -1;
        const QString token = QString::fromUtf8(SchedulerTest::ReadBytes(File("content_", name)));
        for (int i = 0; i < templates_.size(); ++i)
            if (templates_[i].token == token)
                return i;
        return -1;
    }

    void Write(const QString& name, const Template& t, bool oneByOne) {
        QByteArray head = "[Head]\r\nSMTP Account=desk@example.org\r\nSender=desk@example.org\r\n"
                          "Date & Time=Actual\r\nType=Plain\r\nEncoding=utf-8\r\n"
                          "Priority=Normal\r\nReceipt=False\r\nSubject=U2ltdWxhdGlvbg==\r\n";
        head += "To=" + t.to.join(", ").toUtf8() + "\r\n";
        head += QByteArray("One By One=") + (oneByOne ? "True" : "False") + "\r\n";
        if (Chance(0.5))
            head += "Id=" + Mailcore::TemplateId::New().toUtf8() + "\r\n";
        SchedulerTest::WriteBytes(File("head_", name), head);
        SchedulerTest::WriteBytes(File("content_", name), t.token.toUtf8());
    }

    Template Made(const QString& kind, int k) {
        Template t;
        t.token = QStringLiteral("tok-s%1%2%3").arg(number_).arg(kind).arg(k);
        for (int i = Between(2, 5); i > 0; --i)
            t.to << QStringLiteral("s%1%2%3r%4@example.org").arg(number_).arg(kind).arg(k).arg(i);
        return t;
    }

    void Prepare() {
        for (const QString& folder :
             {paths_.DataPath, paths_.psTemplatesPath, paths_.psLogsPath, paths_.psZipsPath})
            QDir().mkpath(folder);
        const QString account = QStringList{"127.0.0.1", QString::number(server_.port()),
                                            "N",         "N",
                                            "",          "",
                                            "Desk",      "desk@example.org",
                                            "",          "",
                                            "/SAEND"}
                                    .join(u'\t');
        SchedulerTest::WriteBytes(paths_.psSMTPFile, account.toUtf8() + "\r\n");
        Platform::IniFile::Write(paths_.psOptionsFile, "SMTP Account", "Default", account);
        Platform::IniFile::Write(paths_.psOptionsFile, "Proxy Server", "Use", "False");
        QByteArray list;
        QByteArray queue;
        for (int k = Between(1, 3); k > 0; --k) {
            Template t = Made(QStringLiteral("t"), k);
            const QString name = QStringLiteral("T%1").arg(k);
            t.names << name;
            Write(name, t, Chance(0.8));
            templates_ << t;
            list += name.toUtf8() + "\r\n";
            queue += name.toUtf8() + "\r\n";
        }
        SchedulerTest::WriteBytes(paths_.psTemplatesFile, list);
        SchedulerTest::WriteBytes(paths_.QueuesFile, queue);
    }

    // The program's start: its claim on the folder, the clean-up of finished runs, the sender.
    // While the folder is away the wait's pause is the adversary's turn.
    bool Start() {
        claim_ = std::make_unique<Tavrels::FolderClaim>(
            paths_.DataFolder,
            QStringList{paths_.DataPath, paths_.psTemplatesPath, paths_.psLogsPath}, [] {},
            [](const QString&) {},
            // A turn of the adversary counts as a second.
            Tavrels::FolderClaim::Waiting{[this] { Away(); }, [this] { return term_; }, 60000,
                                          Tavrels::FolderClaim::SettleMs,
                                          [this] {
                                              return turns_ * qint64(1000);
                                          }});
        if (claim_->Start() != Lock::State::Held) {
            claim_.reset();
            return false;
        }
        Adversary::current = claim_.get();
        Platform::CreationGate::Set([this](const QString& path) { return claim_->MayMake(path); });
        const auto stop = [this] {
            return term_ || !claim_->Holds();
        };
        const auto await = [this](bool writeFailed) {
            return claim_->Await(writeFailed);
        };
        Tavrels::LazySendRunner({paths_, clock_, [] {}, [](int) {}, stop, await})
            .ClearFinishedRuns();
        sender_ = std::make_unique<Tavrels::QueueSender>(
            paths_, clock_, live_, [this] { Act(true); }, [](int) {}, stop, await);
        term_ = false;
        return true;
    }

    void End() {
        sender_.reset();
        Adversary::current = nullptr;
        Platform::CreationGate::Set({});
        claim_.reset();
    }

    void Send() {
        if (!sender_ && !Start())
            return;
        Note(QStringLiteral("run: %1 sent so far, queue %2")
                 .arg(server_.messages().size())
                 .arg(Queue().join(u',')));
        try {
            sender_->SendQueuedTasks();
        } catch (const Killed&) {
            End();
            return;
        }
        if (term_ || Chance(0.2))
            End(); // stopped as asked, or the session ended
    }

    // Everything readable again, the lock folder there, and started afresh until the queue is
    // done with.
    void Settle() {
        PutBack();
        for (auto it = spoilt_.cbegin(); it != spoilt_.cend(); ++it) {
            QDir(it.key()).removeRecursively();
            SchedulerTest::WriteBytes(it.key(), it.value());
        }
        spoilt_.clear();
        settling_ = true;
        for (int run = 0; run < 4 && !Queue().isEmpty(); ++run) {
            End();
            Send();
        }
        End();
    }

    void Act(bool inRun) {
        const Adversary turn;
        ++turns_;
        if (settling_ || (inRun && !Chance(0.3)) || !QFileInfo::exists(paths_.DataFolder))
            return;
        // Only whole templates are renamed, copied, deleted or written over: not one whose file
        // was made unreadable.
        QStringList heads;
        for (const QString& name : Heads())
            if (!spoilt_.contains(File("head_", name)) && !spoilt_.contains(File("content_", name)))
                heads << name;
        switch (Between(0, inRun ? 16 : 13)) {
        case 0: // renamed in the Templates Manager
            if (!heads.isEmpty()) {
                const QString from = Pick(heads);
                const QString to = Fresh();
                Note(QStringLiteral("rename %1 to %2").arg(from, to));
                if (!store_.Rename(from, to))
                    Renamed(from, to);
            }
            break;
        case 1: // moved by hand
            if (!heads.isEmpty()) {
                const QString from = Pick(heads);
                const QString to = Fresh();
                Note(QStringLiteral("move %1 to %2").arg(from, to));
                // The run follows its own template; any other is renamed behind the program's
                // back: its queue line names what stands under the old name then.
                const int origin = Origin(from);
                if (inRun && origin >= 0 && templates_[origin].token == Running())
                    movedByRun_ << from;
                else if (origin >= 0)
                    templates_[origin].unwatched = true;
                QFile::rename(File("content_", from), File("content_", to));
                QFile::rename(File("head_", from), File("head_", to));
                Renamed(from, to);
            }
            break;
        case 2: // copied in a file manager
            if (!heads.isEmpty()) {
                const QString from = Pick(heads);
                const QString to = Fresh();
                Note(QStringLiteral("copy %1 to %2").arg(from, to));
                QFile::copy(File("content_", from), File("content_", to));
                QFile::copy(File("head_", from), File("head_", to));
                copies_ << to;
            }
            break;
        case 3: // deleted in the Templates Manager
            if (!heads.isEmpty()) {
                const QString name = Pick(heads);
                const int origin = Origin(name);
                Note(QStringLiteral("delete %1").arg(name));
                if (!store_.Delete(name) && origin >= 0)
                    templates_[origin].deleted = true;
            }
            break;
        case 4: // a new template written under a name another one had
        {
            QStringList vacated;
            for (const Template& t : std::as_const(templates_))
                for (const QString& name : t.names)
                    if (!QFileInfo::exists(File("head_", name)) &&
                        !QFileInfo::exists(File("content_", name)))
                        vacated << name;
            if (vacated.isEmpty())
                break;
            const QString name = Pick(vacated);
            Note(QStringLiteral("new template under %1").arg(name));
            Template t = Made(QStringLiteral("n"), ++fresh_);
            // Mailed only when its name stands queued now.
            if (movedByRun_.contains(name) || !Queue().contains(name))
                unqueued_ += QSet<QString>(t.to.cbegin(), t.to.cend());
            Write(name, t, true);
            newTemplates_ << t.token;
            break;
        }
        case 5: // exported
            Note(QStringLiteral("export"));
            QDir(export_).removeRecursively();
            QDir().mkpath(export_);
            for (const QString& file : QDir(paths_.psTemplatesPath).entryList(QDir::Files))
                QFile::copy(paths_.psTemplatesPath + u'/' + file, export_ + u'/' + file);
            exportedCopies_ = copies_;
            break;
        case 6: // imported
            if (QFileInfo::exists(export_)) {
                Note(QStringLiteral("import"));
                Mailcore::TreeCopier copier;
                Mailcore::TemplatesImport(copier, paths_.psTemplatesPath).Run(export_);
                copies_ += exportedCopies_;
            }
            break;
        case 7: // the data folder swapped for a copy taken now, as a restore does
            Note(QStringLiteral("swap"));
            Swap();
            break;
        case 8: // the lock folder removed, then a second sender tries
            Note(QStringLiteral("locks removed"));
            QDir(paths_.DataFolder + u'/' + QLatin1String(Lock::FolderName)).removeRecursively();
            Probe();
            break;
        case 9: // a head or a body that cannot be read
            if (!heads.isEmpty()) {
                const QString file = File(Chance(0.5) ? "head_" : "content_", Pick(heads));
                if (QFileInfo(file).isFile() && !spoilt_.contains(file)) {
                    Note(QStringLiteral("unreadable ") + QFileInfo(file).fileName());
                    spoilt_.insert(file, SchedulerTest::ReadBytes(file));
                    QFile::remove(file);
                    QDir().mkdir(file);
                }
            }
            break;
        case 10: // readable again
            if (!spoilt_.isEmpty()) {
                const QString file = Pick(spoilt_.keys());
                Note(QStringLiteral("readable ") + QFileInfo(file).fileName());
                QDir(file).removeRecursively();
                SchedulerTest::WriteBytes(file, spoilt_.take(file));
            }
            break;
        case 11: // a second sender tries
            Probe();
            break;
        case 12: // moved away for a moment: back as it was, or a copy of it put back
            Note(QStringLiteral("away"));
            away_ = paths_.DataFolder + QStringLiteral(".away%1").arg(++swaps_);
            if (!QDir().rename(paths_.DataFolder, away_))
                away_.clear();
            break;
        case 13: // moved to another disk by mv: a copy, then the delete
            Note(QStringLiteral("move to another disk"));
            MoveAway();
            break;
        case 14: // SIGTERM: the run ends after the message in hand
            Note(QStringLiteral("SIGTERM"));
            term_ = true;
            break;
        case 15: // kill -9
            Note(QStringLiteral("kill -9"));
            throw Killed();
        case 16: // a copy taken while messages go, put in place a few messages later
            CopyAside();
            break;
        }
    }

    void Note(const QString& step) { trace_ << step; }

    void Renamed(const QString& from, const QString& to) {
        if (copies_.remove(from)) {
            copies_ << to;
            return;
        }
        for (Template& t : templates_)
            if (t.names.contains(from))
                t.names << to;
    }

    void Swap() {
        namespace fs = std::filesystem;
        const fs::path folder(paths_.DataFolder.toStdString());
        const fs::path copy = folder.string() + ".copy";
        const fs::path old = folder.string() + QStringLiteral(".old%1").arg(++swaps_).toStdString();
        std::error_code error;
        fs::copy(folder, copy, fs::copy_options::recursive, error);
        if (error)
            return;
        fs::rename(folder, old, error);
        if (!error)
            fs::rename(copy, folder, error);
        // Lines the run wrote in the moved-away folder are not in the one that stands: the log
        // read at the end is the standing folder's.
    }

    // The adversary's own files are made as another program makes them: the sender's rule for
    // what it may make does not hold for them.
    class Adversary {
    public:
        Adversary() { Platform::CreationGate::Set({}); }
        ~Adversary() {
            if (current)
                Platform::CreationGate::Set(
                    [claim = current](const QString& path) { return claim->MayMake(path); });
        }
        Adversary(const Adversary&) = delete;
        Adversary& operator=(const Adversary&) = delete;
        static inline Tavrels::FolderClaim* current = nullptr;
    };

    // A turn of the adversary while the sender waits for its folder.
    void Away() {
        Act(true);
        const Adversary turn;
        if (Chance(0.5))
            PutBack();
    }

    // The folder moved away comes back: itself or a copy of it; a folder moved to another
    // disk is linked back.
    void PutBack() {
        namespace fs = std::filesystem;
        std::error_code error;
        if (!away_.isEmpty()) {
            Note(QStringLiteral("back"));
            if (Chance(0.5)) {
                QDir().rename(away_, paths_.DataFolder);
            } else {
                fs::copy(away_.toStdString(), paths_.DataFolder.toStdString(),
                         fs::copy_options::recursive, error);
            }
            away_.clear();
        }
        if (!moved_.isEmpty() && !QFileInfo::exists(paths_.DataFolder)) {
            Note(QStringLiteral("linked back"));
            QFile::link(moved_, paths_.DataFolder);
            moved_.clear();
        }
    }

    // mv to another disk: the tree copied, then deleted. Both go far faster than a mail, so
    // they fall between two of the sender's steps here; the real program's test races them.
    void MoveAway() {
        namespace fs = std::filesystem;
        if (QFileInfo(paths_.DataFolder).isSymLink())
            return;
        moved_ = paths_.DataFolder + QStringLiteral(".moved%1").arg(++swaps_);
        std::error_code error;
        fs::copy(paths_.DataFolder.toStdString(), moved_.toStdString(), fs::copy_options::recursive,
                 error);
        if (!error)
            fs::remove_all(paths_.DataFolder.toStdString(), error);
        if (error)
            failedMoves_ << paths_.DataFolder + QStringLiteral(": ") +
                                QString::fromStdString(error.message());
    }

    // A copy taken while the run sends, and put in its place some messages later, within the
    // same template's run and with nothing else changed meanwhile: a backup restored, or mv to
    // another disk (the copy, then the delete) linked back. Its journal lacks what went since.
    void CopyAside() {
        namespace fs = std::filesystem;
        std::error_code error;
        const QStringList log = Log();
        const auto begun = std::count_if(log.cbegin(), log.cend(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Begin: "));
        });
        if (aside_.isEmpty()) {
            if (QFileInfo(paths_.DataFolder).isSymLink())
                return;
            Note(QStringLiteral("copy taken aside"));
            aside_ = paths_.DataFolder + QStringLiteral(".aside%1").arg(++swaps_);
            fs::copy(paths_.DataFolder.toStdString(), aside_.toStdString(),
                     fs::copy_options::recursive, error);
            asideAt_ = {trace_.size(), begun};
            if (error)
                aside_.clear();
            return;
        }
        const QString copy = std::exchange(aside_, QString());
        if (asideAt_ != std::pair{trace_.size(), qsizetype(begun)}) {
            QDir(copy).removeRecursively();
            return;
        }
        if (Chance(0.5)) {
            Note(QStringLiteral("copy put in place"));
            const QString old = paths_.DataFolder + QStringLiteral(".old%1").arg(++swaps_);
            fs::rename(paths_.DataFolder.toStdString(), old.toStdString(), error);
            if (!error)
                fs::rename(copy.toStdString(), paths_.DataFolder.toStdString(), error);
            return;
        }
        Note(QStringLiteral("moved to another disk while it sends"));
        fs::remove_all(paths_.DataFolder.toStdString(), error);
        moved_ = copy;
    }

    // A second sender, a process of its own, tries to take the folder while this one holds it.
    void Probe() {
        // As the sender looks at its folder every second and before each message: the folder
        // now at the path.
        if (!claim_ || !claim_->Serves())
            return;
        const pid_t child = ::fork();
        if (child == 0) {
            Lock second(paths_.DataFolder, QStringLiteral("tavrels"), Lock::Hold::FileAndFolder);
            ::_exit(second.Take() == Lock::State::Held ? 1 : 0);
        }
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
            WEXITSTATUS(status) == 1)
            ++twoHolders_;
    }

    // The body of the template being sent, as the log's block for it shows.
    QString Running() const {
        const QStringList log = Log();
        const qsizetype content = log.lastIndexOf(QStringLiteral("Content: "));
        return content < 0 ? QString() : log.value(content + 1);
    }

    QStringList Log() const {
        QStringList lines;
        for (const QString& file : QDir(paths_.psLogsPath).entryList({"*.log"}, QDir::Files))
            lines += QString::fromUtf8(SchedulerTest::ReadBytes(paths_.psLogsPath + u'/' + file))
                         .split(QStringLiteral("\r\n"));
        return lines;
    }

    QStringList Check(const QList<Peers::ReceivedMail>& mails) const {
        QStringList broken;
        for (const QString& folder : failedMoves_)
            broken << QStringLiteral("the move to another disk failed: ") + folder;
        if (twoHolders_ > 0)
            broken << QStringLiteral("a second sender held the folder %1 time(s)").arg(twoHolders_);
        QHash<QString, QString> tokenOf;
        for (const Template& t : templates_)
            for (const QString& address : t.to)
                tokenOf.insert(address, t.token);
        QHash<QString, int> mailed;
        for (const Peers::ReceivedMail& mail : mails) {
            const QByteArray body = Decoded(mail.data);
            for (const QString& address : mail.rcptTos) {
                ++mailed[address];
                if (unqueued_.contains(address))
                    broken << address + QStringLiteral(" mailed, though nothing queued it");
                const QString token = tokenOf.value(address);
                if (!token.isEmpty() && !body.contains(token.toUtf8()))
                    broken << address + QStringLiteral(" mailed without its template's body");
            }
        }
        for (auto it = mailed.cbegin(); it != mailed.cend(); ++it)
            if (it.value() > 1)
                broken << QStringLiteral("%1 mailed %2 times").arg(it.key()).arg(it.value());
        const QStringList log = Log();
        const auto named = [&](const QString& text) {
            for (const QString& line : log)
                if (line.contains(text) && !line.startsWith(QStringLiteral("To: ")))
                    return true;
            return false;
        };
        for (const Template& t : templates_) {
            bool gone = t.deleted || t.unwatched;
            for (const QString& name : t.names)
                gone = gone || named(u'"' + name + QStringLiteral("\" TEMP_GONE")) ||
                       named(u'"' + name + QStringLiteral("\" was deleted")) ||
                       named(QStringLiteral("/content_") + name +
                             QStringLiteral(".dll' TEMP_NO_CONTENT_S"));
            for (const QString& address : t.to)
                if (!gone && !mailed.contains(address) && !named(address))
                    broken << address + QStringLiteral(" neither mailed nor named in the log");
        }
        if (!broken.isEmpty())
            broken << QStringLiteral("steps:") << trace_ << QStringLiteral("log:") << Log();
        return broken;
    }

    const int number_;
    std::mt19937_64 random_;
    Peers::SmtpServer& server_;
    const FixedClock& clock_;
    Mailcore::DataPaths paths_;
    Mailcore::TemplateStore store_;
    Tavrels::LiveCandidateTests live_;
    std::unique_ptr<Tavrels::FolderClaim> claim_;
    std::unique_ptr<Tavrels::QueueSender> sender_;
    bool term_ = false;
    bool settling_ = false;
    QList<Template> templates_;
    QStringList newTemplates_;
    QSet<QString> unqueued_; // addresses nothing queued
    QSet<QString> copies_;
    QSet<QString> movedByRun_; // names the running template was moved away from
    QSet<QString> exportedCopies_;
    QHash<QString, QByteArray> spoilt_;
    QString export_ = paths_.DataFolder + QStringLiteral("-export");
    int names_ = 0;
    int fresh_ = 0;
    int swaps_ = 0;
    int twoHolders_ = 0;
    qint64 turns_ = 0;
    QString away_;  // where the folder is while it is away for a moment
    QString moved_; // where a move to another disk copied it
    QString aside_; // a copy taken while the run sends, to be put in place later
    std::pair<qsizetype, qsizetype> asideAt_; // the steps and the runs' beginnings when taken
    QStringList failedMoves_;
    QStringList trace_; // what happened, for a failure's report
};

class DataFolderSimulationTest : public SchedulerTest::DataFolderTest {};

// After every sequence: nobody mailed twice, nobody mailed whom nothing queued, every recipient
// not mailed is named in the send log, nothing sent without the body it was read with, and no
// second sender held the folder.
TEST_F(DataFolderSimulationTest, NobodyIsMailedTwiceOrSilentlySkippedWhateverTheFolderGoesThrough) {
    const quint64 seed = EnvNumber("CORVIMO_SIM_SEED", std::random_device()());
    const int sequences = int(EnvNumber("CORVIMO_SIM_SEQUENCES", 240));
    std::cout << "data folder simulation: seed " << seed << ", " << sequences << " sequences"
              << std::endl;
    RecordProperty("seed", std::to_string(seed));
    Peers::SmtpServer server;
    ASSERT_TRUE(server.isRunning());
    FixedClock clock;
    // Each sequence plays from seed + its number: CORVIMO_SIM_FIRST replays one alone.
    const int first = int(EnvNumber("CORVIMO_SIM_FIRST", 0));
    const Testing::TableShard shard = Testing::TableShard::FromEnvironment();
    for (int i = first; i < first + sequences; ++i) {
        if (!shard.Takes(i))
            continue;
        const QStringList broken = Sequence(i, seed, server, root.path(), clock).Play();
        ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << ", sequence " << i << ":\n"
                                      << broken.join(u'\n').toStdString();
    }
    std::cout << server.messages().size() << " messages sent" << std::endl;
}

} // namespace
