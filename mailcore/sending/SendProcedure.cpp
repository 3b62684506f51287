#include "mailcore/sending/SendProcedure.h"
#include "mailcore/sending/SpaceTrim.h"

#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Options.h"
#include "mailcore/data/Tips.h"
#include "mailcore/data/UserSettings.h"
#include "mailcore/sending/AttachmentStep.h"
#include "mailcore/sending/InlineFileCheck.h"
#include "mailcore/sending/MessageAssembly.h"
#include "mailcore/sending/MessageDelivery.h"
#include "mailcore/sending/SendChecks.h"
#include "mailcore/sending/SendJournalFolder.h"
#include "mailcore/sending/SendSettings.h"
#include "mailcore/sending/ZipsFolder.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/MacroExpander.h"
#include "mailcore/services/SmtpConnector.h"
#include "mailcore/services/SmtpRecord.h"
#include "platform/files/StoredFile.h"
#include "smtp/Message.h"
#include "smtp/SMTP.h"
#include "smtp/SubjectText.h"

#include <QDateTime>

namespace Mailcore {

// A run keeps its own copy of the fields: events let run during the send may change the
// caller's.
struct SendProcedure::RunState {
    MessageFields fields; // its account is the default's when that sends in its place
    SendLog log;
    QString accountLine;
    Qpx::Message msg;
    // Read once per run, not for each one-by-one message's connection.
    QString companyURL = UserSettings::Value(QStringLiteral("CompanyURL"));
    // The zone too: its file would be read twice per message.
    int utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    // Pictures of the body that cannot be read stop the run where a missing attachment does.
    InlineFileCheck inlineFiles = {};
};

SendProcedure::SendProcedure(SendHost& host)
    : host_(host), logsPath_(DataFolders::Paths().psLogsPath),
      zipsPath_(DataFolders::Paths().psZipsPath) {}

SendProcedure::~SendProcedure() = default;

void SendProcedure::Paths(const QString& logsPath, const QString& zipsPath) {
    logsPath_ = logsPath;
    zipsPath_ = zipsPath;
}

SendProcedure::Result SendProcedure::Run(const MessageFields& fields) {
    if (running_) {
        host_.ShowMessage(SendHost::Style::Information, Tips::GetTip(QStringLiteral("OTHER_RUN")));
        return {Outcome::OtherRun};
    }
    running_ = true;
    events_ = std::make_unique<SendEvents>(host_, logsPath_);
    const SendSettings settings = host_.Settings();
    if (const auto failure = SendChecks::Check(fields, settings)) {
        host_.ShowMessage(failure->Style, failure->Text());
        if (failure->Options)
            host_.ShowOptions(*failure->Options);
        if (failure->Focus)
            host_.Focus(*failure->Focus);
        Release();
        return {Outcome::Refused};
    }
    const InlineFileCheck inlineFiles =
        fields.PlainText ? InlineFileCheck() : InlineFileCheck::Of(host_.Content());
    if (inlineFiles.Refuses()) {
        host_.ShowMessage(SendHost::Style::Exclamation, inlineFiles.RefusalText());
        Release();
        return {Outcome::Refused};
    }
    if (!inlineFiles.Unseen.isEmpty() && !host_.SendUnseenFiles(inlineFiles.Question())) {
        Release();
        return {Outcome::Refused};
    }

    RunState run{fields, SendLog(SendLog::PathFor(logsPath_, QDate::currentDate())), {}, {}};
    run.inlineFiles = inlineFiles;
    run.log.Append(SendLog::Separator());
    run.log.Append(QStringLiteral("Begin: "), SendLog::Stamp(QDateTime::currentDateTime()));
    if (!inlineFiles.Unseen.isEmpty())
        run.log.Append(QStringLiteral("Notice: "), inlineFiles.Notice());
    host_.SetStatusText(QString::fromLatin1(SendingStatus));
    run.accountLine = AccountLookup::GetSMTPAccount(DataFolders::Paths().psSMTPFile,
                                                    SpaceTrim::Trim(fields.Account),
                                                    Options::Shared().psSMTPOpt[0]);
    if (run.accountLine.isEmpty())
        UseDefaultAccount(run);
    const QString keyUnread = SmtpRecord::KeyUnread(run.accountLine);
    const Result result = run.accountLine.isEmpty() ? AccountMissing(run)
                          : !keyUnread.isEmpty()    ? KeyMissing(run, keyUnread)
                          : Connect(run, settings)  ? Deliver(run)
                                                    : ConnectionFailed(run);
    Closing(run, result.outcome);
    Release();
    return result;
}

bool SendProcedure::Connect(const RunState& run, const SendSettings& settings) {
    psmt_ = std::make_unique<Qpx::SMTP>();
    psmt_->CompanyURL(run.companyURL);
    psmt_->UtcOffset(run.utcOffset);
    psmt_->WaitCut(host_.WaitCut());
    // A cut wait is logged here and told with what became of its message by the delivery.
    QObject::connect(psmt_.get(), &Qpx::SMTP::Error, [this](Qpx::enuErrCode, const QString& desc) {
        events_->psmt_Error(desc, !psmt_->WasCut());
    });
    QObject::connect(psmt_.get(), &Qpx::SMTP::Progress,
                     [this](int, const QString& desc) { events_->psmt_Progress(desc); });
    return SmtpConnector::Connect(*psmt_, run.accountLine, settings.ActiveProxyLine(),
                                  settings.ProxyUse == u"True");
}

SendProcedure::Result SendProcedure::ConnectionFailed(const RunState& run) {
    const QStringList account = run.accountLine.split(u'\t');
    const QString text = Tips::GetTip(QStringLiteral("CONN_FAILED")) + u' ' + account.value(0) +
                         u':' + account.value(1);
    run.log.Append(QStringLiteral("Error: "), text);
    host_.ShowMessage(SendHost::Style::Exclamation, text);
    return {Outcome::ConnectFailed};
}

// An accounts file that cannot be read does not tell the account is gone: the default account
// sends, as the window said when it started and as the scheduler does.
void SendProcedure::UseDefaultAccount(RunState& run) {
    const QString unread = Platform::StoredFile::Problem(DataFolders::Paths().psSMTPFile,
                                                         Platform::StoredFile::Kind::Record);
    const QString defaultAccount = Options::Shared().psSMTPOpt[0];
    if (unread.isEmpty() || defaultAccount.isEmpty())
        return;
    run.log.Append(QStringLiteral("Notice: "),
                   unread + u' ' + Tips::GetTip(QStringLiteral("SMTP_UNREAD")));
    run.accountLine = defaultAccount;
    run.fields.Account = defaultAccount.split(u'\t').value(7);
}

// The account was deleted or renamed since the message named it: there is no server to try.
// When the accounts file cannot be read and there is no default, the file is named instead.
SendProcedure::Result SendProcedure::AccountMissing(const RunState& run) {
    const QString unread = Platform::StoredFile::Problem(DataFolders::Paths().psSMTPFile,
                                                         Platform::StoredFile::Kind::Record);
    QString text = unread + u' ' + Tips::GetTip(QStringLiteral("SMTP_UNREAD_NONE"));
    if (unread.isEmpty())
        text = u'\'' + SpaceTrim::Trim(run.fields.Account) + QStringLiteral("' ") +
               Tips::GetTip(QStringLiteral("SMTP_GONE"));
    run.log.Append(QStringLiteral("Error: "), text);
    host_.ShowMessage(SendHost::Style::Exclamation, text);
    return {Outcome::ConnectFailed};
}

// The stored password cannot be opened: no logon is tried with a wrong one.
SendProcedure::Result SendProcedure::KeyMissing(const RunState& run, const QString& why) {
    run.log.Append(QStringLiteral("Error: "), why);
    host_.ShowMessage(SendHost::Style::Exclamation, why);
    return {Outcome::ConnectFailed};
}

SendProcedure::Result SendProcedure::Deliver(RunState& run) {
    Qpx::Message& msg = run.msg;
    MessageAssembly::Assemble(msg, run.fields, run.accountLine, host_.Mode(), run.log);
    host_.RecipientsUsed();
    const ZipsFolder zips = ZipsFolder::ForMode(zipsPath_, host_.Mode());
    const auto failure = AttachmentStep::Attach(msg, run.fields.Attachments, zips, run.log);
    if (failure || !run.inlineFiles.Unreadable.isEmpty()) {
        const QString text = failure ? failure->Text() : run.inlineFiles.UnreadableText();
        run.log.Append(QStringLiteral("Error: "), text);
        host_.ShowMessage(SendHost::Style::Exclamation, text);
        psmt_->Disconnect();
        return {Outcome::AttachmentFailed};
    }
    TakeSubjectAndContent(run);
    if (!msg.Subject().isEmpty())
        run.log.Append(QStringLiteral("Subject: "), Qpx::SubjectText::Clean(msg.Subject()));
    run.log.Append(QStringLiteral("Content: \r\n") + msg.Content());
    const MacroExpander macros(DataFolders::Paths().psMacrosFile);
    // Sent with its macros as written, as the scheduler sends it; told once the delivery is
    // over, so no connection waits on the box.
    if (!macros.Unread().isEmpty())
        run.log.Append(QStringLiteral("Error: "), macros.Unread());
    // A one-by-one run of the same message that was cut off (the program killed or ended during
    // it, or Cancel) can take up after the recipients it served, for a while.
    const SendJournalFolder journals(DataFolders::Paths().DataPath,
                                     SendJournalFolder::Program::Window);
    journals.RemoveOlderThan(
        QDateTime::currentDateTime().addDays(-SendJournalFolder::WindowKeptDays));
    const SendJournal journal = run.fields.OneByOne ? journals.For(JournalKey(run)) : SendJournal();
    const MessageDelivery delivery(
        host_, run.log, macros, psmt_,
        [this, &run](const SendSettings& settings) { Connect(run, settings); },
        [this, &run](Qpx::Message&) { TakeSubjectAndContent(run); }, journal);
    const MessageDelivery::Tally tally =
        run.fields.OneByOne ? delivery.OneByOne(msg) : delivery.Bulk(msg);
    // A run whose journal or log failed keeps its journal: sent again, it takes up after the
    // recipients it served, also when the failure came after the last one.
    if (!tally.stopped && tally.failure.isEmpty())
        journal.Remove();
    if (!macros.Unread().isEmpty())
        host_.ShowMessage(SendHost::Style::Exclamation, macros.Unread());
    // A result the log could not keep is no success.
    const Outcome outcome = !tally.failure.isEmpty()    ? Outcome::WriteFailed
                            : tally.stopped             ? Outcome::Stopped
                            : tally.sent == tally.total ? Outcome::Sent
                                                        : Outcome::NotSent;
    return {outcome, tally.sent, tally.total};
}

QString SendProcedure::JournalKey(const RunState& run) const {
    const MessageFields& f = run.fields;
    return QStringList{QStringLiteral("M"),
                       f.Account,
                       f.Sender,
                       f.ReplyTo,
                       f.To,
                       f.CC,
                       f.BCC,
                       run.msg.Subject(),
                       run.msg.Content(),
                       f.Attachments.join(u'|')}
        .join(QChar(0));
}

void SendProcedure::TakeSubjectAndContent(RunState& run) {
    run.msg.Subject(SpaceTrim::Trim(host_.Subject()));
    run.msg.Content(host_.Content());
}

void SendProcedure::Closing(const RunState& run, Outcome outcome) {
    const bool complete = run.log.Failure().isEmpty();
    run.log.End(QDateTime::currentDateTime());
    // The result was told before the block's last line; losing it is told on its own.
    if (complete && !run.log.Failure().isEmpty())
        host_.ShowMessage(SendHost::Style::Exclamation,
                          Tips::GetTip(outcome == Outcome::Sent ? QStringLiteral("LOG_UNENDED_SENT")
                                                                : QStringLiteral("LOG_UNENDED")) +
                              u' ' + run.log.Failure());
    host_.ClearStop();
    ProgressView& progress = host_.Progress();
    progress.SetShown(false);
    progress.SetCount(QString::fromLatin1(ProgressView::IdleCount));
    host_.SetStatusText(QString::fromLatin1(ReadyStatus));
    psmt_.reset();
}

void SendProcedure::Release() {
    running_ = false;
    host_.Progress().SetShown(false);
    events_.reset();
}

} // namespace Mailcore
