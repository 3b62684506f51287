#include "scheduler/QueueSender.h"

#include "mailcore/data/OptionFlag.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/InlineFileCheck.h"
#include "mailcore/sending/MessageDelivery.h"
#include "mailcore/sending/SendSettings.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/MacroExpander.h"
#include "mailcore/services/SmtpConnector.h"
#include "mailcore/services/TemplateAddressCheck.h"
#include "mailcore/services/TemplateId.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/dataprotect/DataProtect.h"
#include "platform/files/FolderLock.h"
#include "platform/files/StoredFile.h"
#include "platform/ini/IniFile.h"
#include "scheduler/PackedFolder.h"
#include "scheduler/QueuedTemplate.h"
#include "scheduler/SendRunner.h"
#include "scheduler/TemplateMessage.h"
#include "smtp/MailAddress.h"
#include "smtp/SMTP.h"

#include <QDateTime>
#include <QFileInfo>

#include <utility>

namespace Tavrels {

namespace {

using Mailcore::SendLog;
using Mailcore::Tips;

QString Tip(const char* key) {
    return Tips::GetTip(QLatin1String(key));
}

} // namespace

struct QueueSender::Run {
    SendLog log;
    QString proxyLine;
    QString defaultAccount;
    bool delFolder = false;
    QString accountLine;
    // Whether the run's connections go through the proxy, as the options said at its start.
    bool viaProxy = false;
    // The options could not be read, or changed, while it sent: it stops, the queue kept.
    bool optionsLost = false;
    // Read once per run, not twice per message.
    int utcOffset = QDateTime::currentDateTime().offsetFromUtc();
};

QueueSender::QueueSender(Mailcore::DataPaths paths, const Clock& clock, CandidateTests& tests,
                         Pump pump, Sleep sleep, Stop stop, AwaitFolder await)
    : paths_(std::move(paths)), clock_(clock), tests_(tests),
      host_(std::move(pump), std::move(sleep), std::move(stop)), await_(std::move(await)) {}

QueueSender::~QueueSender() = default;

// A flag written by hand in another letter case reads as the programs write it.
QString QueueSender::ReadOption(const char* section, const char* key) const {
    const QString value =
        Platform::IniFile::Read(paths_.psOptionsFile, QLatin1String(section), QLatin1String(key));
    return Mailcore::OptionFlag::Spelled(QLatin1String(section), QLatin1String(key), value);
}

void QueueSender::SendQueuedTasks() {
    if (busy_)
        return;
    busy_ = true;
    folderGone_ = false;
    writeFailure_.clear();
    Run run;
    run.log = SendLog(SendLog::PathFor(paths_.psLogsPath, clock_.Now().date()));
    const Mailcore::SendQueue queue(paths_.QueuesFile);
    // A name that stands twice is sent once: its removal takes all its lines.
    QStringList names = queue.Names().value_or(QStringList()); // unknown: nothing to send
    names.removeDuplicates();
    const AccountFallback fallback(paths_.psOptionsFile, paths_.psProxyFile, paths_.psSMTPFile,
                                   tests_);
    bool go = !names.isEmpty();
    qsizetype at = 0; // the name in hand
    // Options that cannot be read are unknown, not the defaults: said once while they stay so.
    const QString optionsUnread =
        go ? Platform::StoredFile::Problem(paths_.psOptionsFile, Platform::StoredFile::Kind::Record)
           : QString();
    if (!optionsUnread.isEmpty()) {
        go = false;
        if (optionsUnread != optionsTold_) {
            run.log.Append(QStringLiteral("Error: "),
                           optionsUnread + u' ' + Tip("SEND_OPTIONS_UNREAD_S"));
            qCritical("tavrels: %s", qUtf8Printable(optionsUnread));
        }
    }
    if (!names.isEmpty())
        optionsTold_ = optionsUnread;
    const QString proxyUse = go ? ReadOption("Proxy Server", "Use") : QString();
    run.viaProxy = proxyUse == u"True";
    if (run.viaProxy) {
        run.proxyLine = fallback.ChooseProxy();
        if (run.proxyLine.isEmpty()) {
            run.log.Append(QStringLiteral("Error: "), Tip("NEED_PROXY_S"));
            go = false;
        }
    }
    if (go) {
        run.defaultAccount = ReadOption("SMTP Account", "Default");
        host_.Begin({proxyUse, run.proxyLine, ReadOption("Other", "OBO Interval")});
        run.delFolder = ReadOption("Other", "Del Folder") == u"True";
        for (; at < names.size(); ++at) {
            const QString& name = names[at];
            if (host_.StopRequested() || !Present(run, false))
                break;
            // A name taken off the queue meanwhile (its template deleted or renamed) is not
            // sent: another template may stand under it now. Unknown is not "still there".
            const std::optional<QStringList> queuedNow = queue.Names();
            if (!queuedNow)
                break;
            if (!queuedNow->contains(name))
                continue;
            const Mailcore::TemplateReader reader(paths_.psTemplatesPath);
            const QString body = reader.ContentFile(name);
            if (bodiesGone_.contains(body) && !QFileInfo::exists(body))
                continue;
            bodiesGone_.remove(body);
            if (const auto told = unreadableTold_.constFind(name); told != unreadableTold_.cend()) {
                QString why;
                reader.ReadStored(name, &why);
                if (why == *told)
                    continue;
                unreadableTold_.remove(name);
            }
            cameBack_ = false;
            QueuedTemplate queued(paths_, name, run.log);
            const Handled handled = SendTemplate(run, queued);
            if (handled == Handled::EndRun)
                break;
            run.log.End(clock_.Now());
            if (handled == Handled::LeftQueued)
                continue;
            if (writeFailure_.isEmpty() && !run.log.Failure().isEmpty())
                writeFailure_ = QStringLiteral("the send log (%1)").arg(run.log.Failure());
            // Failed as the folder went away: what was not recorded did not go, and the
            // template is taken up from its journal in the folder that is back.
            if (!writeFailure_.isEmpty() && !cameBack_)
                Present(run, true);
            if (!writeFailure_.isEmpty() && std::exchange(cameBack_, false)) {
                writeFailure_.clear();
                if (const auto written = queued.Journal().Written())
                    carried_ = Carried{queued.Journal().Path(), *written};
                --at;
                continue;
            }
            if (handled == Handled::KeepQueued || !writeFailure_.isEmpty() || folderGone_)
                break;
            // The queue is written in the folder as it stands, also when it was away as the
            // template ended; a write that failed as it went is done again once it is back.
            if (!Present(run, false))
                break;
            cameBack_ = false;
            if (!Clear(queue, queued, handled) &&
                !(Present(run, true) && std::exchange(cameBack_, false) &&
                  (writeFailure_.clear(), Clear(queue, queued, handled)))) {
                run.log.Append(QStringLiteral("Error: "),
                               QStringLiteral("Could not write ") + writeFailure_);
                break;
            }
        }
    }
    // Asked to end while it was away: that is no failure. Otherwise what stays queued is said,
    // rather than the write that failed as the folder went.
    if (folderGone_ && !host_.StopRequested())
        writeFailure_ = QStringLiteral("the data folder %1, away for longer than the wait (%2 "
                                       "stay queued and are taken up at the next start)")
                            .arg(paths_.DataFolder, names.mid(at).join(QStringLiteral(", ")));
    // Also a run that ended early (no proxy, no account) stops the program when its log
    // could not take what it had to say.
    if (writeFailure_.isEmpty() && !run.log.Failure().isEmpty())
        writeFailure_ = QStringLiteral("the send log (%1)").arg(run.log.Failure());
    msmt_.reset();
    busy_ = false;
}

bool QueueSender::Clear(const Mailcore::SendQueue& queue, QueuedTemplate& queued, Handled handled) {
    const Platform::FolderLock lock(paths_.psTemplatesPath);
    queued.Follow(); // the name it has now
    const QString& name = queued.Name();
    // The name leaves the queue before its finished journal goes: a start that finds the
    // journal left clears it (and the name, if it is still queued). So does the name it was
    // queued under, which a rename by another program may have left there, unless a template
    // of that name is there again.
    queue.Remove(name);
    const QString before =
        Mailcore::TemplateReader(paths_.psTemplatesPath).HeadFile(queued.QueuedName());
    const bool leftBehind =
        queued.QueuedName() != name && !before.isEmpty() && !QFileInfo::exists(before);
    if (leftBehind)
        queue.Remove(queued.QueuedName());
    const std::optional<QStringList> left = queue.Names();
    const bool stillQueued =
        !left || left->contains(name) || (leftBehind && left->contains(queued.QueuedName()));
    if (!stillQueued && (handled == Handled::Skipped || queued.RemoveJournal()))
        return true;
    writeFailure_ = stillQueued ? QStringLiteral("the send queue %1 (\"%2\" is still in it)")
                                      .arg(paths_.QueuesFile, name)
                                : QStringLiteral("the send journal %1 (the finished run of \"%2\" "
                                                 "could not be removed)")
                                      .arg(queued.Journal().Path(), name);
    return false;
}

QueueSender::Handled QueueSender::SendTemplate(Run& run, QueuedTemplate& queued) {
    const QString name = queued.Name();
    const Mailcore::SendJournal& journal = queued.Journal();
    const std::optional<Carried> carried = std::exchange(carried_, std::nullopt);
    run.log.Append(SendLog::Separator());
    run.log.Append(QStringLiteral("Begin: "), SendLog::Stamp(clock_.Now()));
    // Read once, whole: what is checked is what goes out, whatever is saved meanwhile. Under
    // the lock a rename or a delete holds, until the run has claimed the template's journal.
    std::optional<Platform::FolderLock> lock;
    lock.emplace(paths_.psTemplatesPath);
    const Mailcore::TemplateReader reader(paths_.psTemplatesPath);
    QString unreadable;
    const auto stored = reader.ReadStored(name, &unreadable);
    // A template that cannot be read is not known to be empty or gone: it stays queued.
    if (!unreadable.isEmpty()) {
        run.log.Append(QStringLiteral("Error: "), unreadable + u' ' + Tip("TEMP_UNREAD_S"));
        unreadableTold_.insert(name, unreadable);
        return Handled::LeftQueued;
    }
    // A body that is gone is not an empty one: nothing is sent until the user saves it again.
    if (stored && stored->ContentMissing) {
        run.log.Append(QStringLiteral("Error: "), u'\'' + reader.ContentFile(name) +
                                                      QStringLiteral("' ") +
                                                      Tip("TEMP_NO_CONTENT_S"));
        bodiesGone_.insert(reader.ContentFile(name));
        return Handled::LeftQueued;
    }
    queued.Identify(stored ? Mailcore::TemplateId::Of(stored->Head) : QString());
    // A journal that cannot be read may name recipients already served: nothing goes.
    if (const QString why = journal.Read().unreadable; !why.isEmpty()) {
        run.log.Append(QStringLiteral("Error: "), why);
        return Handled::Skipped;
    }
    const std::optional<QString> refused =
        stored ? Mailcore::TemplateAddressCheck::Refused(*stored) : QString();
    if (refused) {
        // A name queued before its template was deleted or renamed is gone, not invalid.
        const QString head = reader.HeadFile(name);
        const bool gone = !stored && (head.isEmpty() || !QFileInfo::exists(head));
        run.log.Append(QStringLiteral("Error: "), Tip("SU") + u" \"" + name + u"\" " +
                                                      Tip(gone ? "TEMP_GONE" : "INVALID_MSG"));
        if (!refused->isEmpty())
            run.log.Append(QStringLiteral("Error: "),
                           u'\'' + Qpx::MailAddress::Visible(*refused) +
                               QStringLiteral("' is not a valid address."));
        return Handled::Done;
    }
    if (carried && carried->path == journal.Path())
        journal.CatchUp(carried->written); // a failure is told by the delivery, as Begin's is
    queued.Claim();
    lock.reset();
    const QString named = stored->Value(QStringLiteral("SMTP Account"));
    QString account =
        Mailcore::AccountLookup::GetSMTPAccount(paths_.psSMTPFile, named, run.defaultAccount);
    if (account.trimmed().isEmpty()) {
        // An accounts file that cannot be read is named: the account is not known to be gone.
        const QString unread =
            Platform::StoredFile::Problem(paths_.psSMTPFile, Platform::StoredFile::Kind::Record);
        if (!named.trimmed().isEmpty())
            run.log.Append(QStringLiteral("Notice: "),
                           unread.isEmpty() ? QString(u'\'' + named.trimmed() +
                                                      QStringLiteral("' ") + Tip("SMTP_GONE_S"))
                                            : QString(unread + u' ' + Tip("SMTP_UNREAD_S")));
        account = run.defaultAccount;
    }
    run.accountLine =
        AccountFallback(paths_.psOptionsFile, paths_.psProxyFile, paths_.psSMTPFile, tests_)
            .ChooseSMTPAccount(account, run.proxyLine);
    if (run.accountLine.isEmpty()) {
        // A key that cannot be read opens no stored password: named as the likely cause.
        const QString key = Platform::StoredFile::Problem(Platform::DataProtect::KeyFile(),
                                                          Platform::StoredFile::Kind::Key);
        run.log.Append(QStringLiteral("Error: "), key.isEmpty()
                                                      ? Tip("NEED_SMTP_AS")
                                                      : QString(key + u' ' + Tip("NEED_SMTP_AS")));
        return Handled::EndRun;
    }
    if (OptionsLost(run))
        return Handled::KeepQueued;
    // The connection's result is not looked at: a failed connection shows as a failed send.
    Connect(run);
    TemplateMessage built = TemplateMessage::BuildTemplateMessage(*stored, paths_.psZipsPath,
                                                                  run.accountLine, run.log, clock_);
    if (built.Failed) {
        run.log.Append(QStringLiteral("Error: "), built.Failed->Text());
        msmt_->Disconnect();
        return Handled::Done;
    }
    if (built.Msg.MsgType() == Qpx::qpxHTML) {
        const Mailcore::InlineFileCheck inlineFiles = Mailcore::InlineFileCheck::Of(built.Content);
        if (!inlineFiles.Unreadable.isEmpty() || inlineFiles.Refuses()) {
            run.log.Append(QStringLiteral("Error: "), inlineFiles.Unreadable.isEmpty()
                                                          ? inlineFiles.RefusalText(true)
                                                          : inlineFiles.UnreadableText());
            msmt_->Disconnect();
            return Handled::Done;
        }
        if (!inlineFiles.Unseen.isEmpty())
            run.log.Append(QStringLiteral("Notice: "), inlineFiles.Notice());
    }
    const bool oneByOne = Mailcore::OptionFlag::IsTrue(stored->Value(QStringLiteral("One By One")));
    // A delete ends the delivery after the message in hand; a rename only renames the run.
    // Options read anew before each message: unknown or changed ones stop the run.
    const auto deleted = [&queued] {
        return queued.Follow() == QueuedTemplate::Where::Deleted;
    };
    host_.Watch(
        [this, &run, deleted] { return !Present(run, false) || OptionsLost(run) || deleted(); },
        deleted);
    const std::optional<bool> sent = Deliver(run, built, oneByOne, journal);
    host_.Watch({});
    if (queued.Follow() == QueuedTemplate::Where::Deleted && writeFailure_.isEmpty())
        return Handled::Done;
    if (!sent)
        return Handled::KeepQueued;
    if (!journal.Done()) {
        writeFailure_ = QStringLiteral("the send journal (%1)").arg(journal.Failure());
        return Handled::KeepQueued;
    }
    if (*sent && run.delFolder)
        PackedFolder::EmptyFolders(built.Folders, paths_.DataFolder);
    return Handled::Done;
}

bool QueueSender::Present(Run& run, bool writeFailed) {
    if (!await_ || folderGone_)
        return !folderGone_;
    const QDateTime asked = clock_.Now();
    switch (await_(writeFailed)) {
    case FolderPresence::Here:
        return true;
    case FolderPresence::Back:
        cameBack_ = true;
        // Lines lost while it was away are said by this one.
        run.log = SendLog(SendLog::PathFor(paths_.psLogsPath, clock_.Now().date()));
        run.log.Append(QStringLiteral("Notice: "),
                       QStringLiteral("The data folder was away from %1 to %2; the run goes on.")
                           .arg(SendLog::Stamp(asked), SendLog::Stamp(clock_.Now())));
        return true;
    case FolderPresence::Gone:
        break;
    }
    folderGone_ = true;
    return false;
}

bool QueueSender::OptionsLost(Run& run) const {
    if (run.optionsLost)
        return true;
    const auto options = Platform::IniFile::Load(paths_.psOptionsFile);
    const QString use = options
                            ? Mailcore::OptionFlag::Spelled(
                                  QStringLiteral("Proxy Server"), QStringLiteral("Use"),
                                  Platform::IniFile::Read(*options, QStringLiteral("Proxy Server"),
                                                          QStringLiteral("Use")))
                            : QString();
    if (options && (use == u"True") == run.viaProxy)
        return false;
    run.optionsLost = true;
    const QString why =
        Platform::StoredFile::Problem(paths_.psOptionsFile, Platform::StoredFile::Kind::Record);
    run.log.Append(QStringLiteral("Error: "),
                   (why.isEmpty() ? u'\'' + paths_.psOptionsFile + u'\'' : why) + u' ' +
                       Tip("SEND_OPTIONS_LOST_S"));
    return true;
}

void QueueSender::Connect(const Run& run) {
    const Mailcore::SmtpConnector connector(
        [this, &run]() -> Qpx::SMTP& {
            msmt_ = std::make_unique<Qpx::SMTP>();
            msmt_->CompanyURL(Mailcore::UserSettings::Value(QStringLiteral("CompanyURL")));
            msmt_->UtcOffset(run.utcOffset);
            return *msmt_;
        },
        // As the run began, looked at again before each message (OptionsLost): a proxy chosen is
        // never passed by.
        [&run] { return run.viaProxy; });
    connector.ConnectSMTP(run.accountLine, run.proxyLine);
}

std::optional<bool> QueueSender::Deliver(const Run& run, TemplateMessage& built, bool oneByOne,
                                         const Mailcore::SendJournal& journal) {
    host_.Template(built.Subject, built.Content);
    const Mailcore::MacroExpander macros(paths_.psMacrosFile, [this] { return clock_.Now(); });
    if (!macros.Unread().isEmpty())
        run.log.Append(QStringLiteral("Error: "), macros.Unread());
    const Mailcore::MessageDelivery delivery(
        host_, run.log, macros, msmt_,
        [this, &run](const Mailcore::SendSettings&) { Connect(run); },
        [this](Qpx::Message& msg) {
            msg.Subject(host_.Subject());
            msg.Content(host_.Content());
        },
        journal);
    const Mailcore::MessageDelivery::Tally tally =
        oneByOne ? delivery.OneByOne(built.Msg) : delivery.Bulk(built.Msg);
    writeFailure_ = tally.failure;
    if (tally.stopped || !writeFailure_.isEmpty())
        return std::nullopt;
    return tally.sent > 0;
}

} // namespace Tavrels
