#include "scheduler/QueueSender.h"

#include "mailcore/data/Tips.h"
#include "mailcore/schedule/SendQueue.h"
#include "mailcore/sending/SendSettings.h"
#include "mailcore/services/AccountLookup.h"
#include "mailcore/services/MacroExpander.h"
#include "mailcore/services/SmtpConnector.h"
#include "mailcore/services/TemplateAddressCheck.h"
#include "mailcore/services/TemplateReader.h"
#include "platform/ini/IniFile.h"
#include "scheduler/PackedFolder.h"
#include "scheduler/TemplateMessage.h"
#include "smtp/SMTP.h"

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
    int pauseSeconds = 0;
    bool delFolder = false;
    QString accountLine;
};

QueueSender::QueueSender(Mailcore::DataPaths paths, const Clock& clock, CandidateTests& tests,
                         Pump pump, Sleep sleep)
    : paths_(std::move(paths)), clock_(clock), tests_(tests), pump_(std::move(pump)),
      sleep_(std::move(sleep)) {}

QueueSender::~QueueSender() = default;

QString QueueSender::ReadOption(const char* section, const char* key) const {
    return Platform::IniFile::Read(paths_.psOptionsFile, QLatin1String(section),
                                   QLatin1String(key));
}

void QueueSender::SendQueuedTasks() {
    if (busy_)
        return;
    busy_ = true;
    Run run;
    run.log = SendLog(SendLog::PathFor(paths_.psLogsPath, clock_.Now().date()));
    const Mailcore::SendQueue queue(paths_.QueuesFile);
    const QStringList names = queue.Names();
    const AccountFallback fallback(paths_.psOptionsFile, paths_.psProxyFile, paths_.psSMTPFile,
                                   tests_);
    bool go = !names.isEmpty();
    if (go && ReadOption("Proxy Server", "Use") == u"True") {
        run.proxyLine = fallback.ChooseProxy();
        if (run.proxyLine.isEmpty()) {
            run.log.Append(QStringLiteral("Error: "), Tip("NEED_PROXY_S"));
            go = false;
        }
    }
    if (go) {
        run.defaultAccount = ReadOption("SMTP Account", "Default");
        run.pauseSeconds =
            Mailcore::SendSettings{{}, {}, ReadOption("Other", "OBO Interval")}.PauseSeconds();
        run.delFolder = ReadOption("Other", "Del Folder") == u"True";
        for (const QString& name : names) {
            if (!SendTemplate(run, name))
                break;
            run.log.Append(QStringLiteral("End: "), SendLog::Stamp(clock_.Now()));
            queue.Remove(name);
        }
    }
    msmt_.reset();
    busy_ = false;
}

bool QueueSender::SendTemplate(Run& run, const QString& name) {
    run.log.Append(SendLog::Separator());
    run.log.Append(QStringLiteral("Begin: "), SendLog::Stamp(clock_.Now()));
    if (!Mailcore::TemplateAddressCheck(paths_.psTemplatesPath).CheckTemplateAddrs(name)) {
        run.log.Append(QStringLiteral("Error: "),
                       Tip("SU") + u" \"" + name + u"\" " + Tip("INVALID_MSG"));
        return true;
    }
    const QString headFile = Mailcore::TemplateReader(paths_.psTemplatesPath).HeadFile(name);
    QString account = Mailcore::AccountLookup::GetSMTPAccount(
        paths_.psSMTPFile,
        Platform::IniFile::Read(headFile, QStringLiteral("Head"), QStringLiteral("SMTP Account")));
    if (account.trimmed().isEmpty())
        account = run.defaultAccount;
    run.accountLine =
        AccountFallback(paths_.psOptionsFile, paths_.psProxyFile, paths_.psSMTPFile, tests_)
            .ChooseSMTPAccount(account, run.proxyLine);
    if (run.accountLine.isEmpty()) {
        run.log.Append(QStringLiteral("Error: "), Tip("NEED_SMTP_AS"));
        return false;
    }
    // The connection's result is not looked at: a failed connection shows as a failed send.
    Connect(run);
    TemplateMessage built = TemplateMessage::BuildTemplateMessage(
        paths_.psTemplatesPath, paths_.psZipsPath, name, run.accountLine, run.log, clock_);
    if (built.FailedFolder) {
        run.log.Append(QStringLiteral("Error: "),
                       u'\'' + *built.FailedFolder + u"' " + Tip("ZIP_FAILED"));
    } else if (Platform::IniFile::Read(headFile, QStringLiteral("Head"),
                                       QStringLiteral("One By One")) == u"True") {
        OneByOne(run, built);
    } else {
        Bulk(run, built);
    }
    msmt_->Disconnect();
    return true;
}

bool QueueSender::Connect(const Run& run) {
    const Mailcore::SmtpConnector connector(
        [this]() -> Qpx::SMTP& {
            msmt_ = std::make_unique<Qpx::SMTP>();
            return *msmt_;
        },
        Mailcore::SmtpConnector::ProxyUseFromFile(paths_.psOptionsFile));
    return connector.ConnectSMTP(run.accountLine, run.proxyLine);
}

void QueueSender::Bulk(Run& run, TemplateMessage& built) {
    Mailcore::MacroExpander(paths_.psMacrosFile, [this] {
        return clock_.Now();
    }).ReplaceMacros(built.Msg);
    const bool ok = msmt_->SendMsg(built.Msg);
    run.log.Append(Tip(ok ? "SENT_SUCC" : "SENT_UNSUCC"));
    if (ok && run.delFolder)
        PackedFolder::EmptyFolders(built.Folders, paths_.DataFolder);
}

void QueueSender::OneByOne(Run& run, TemplateMessage& built) {
    Qpx::Message& msg = built.Msg;
    Qpx::Contacts all;
    for (const auto& box : {msg.Receivers(), msg.CC(), msg.BCC()})
        for (int i = 1; i <= box->Count(); ++i)
            all.Add(std::make_shared<Qpx::Contact>(*box->Item(qint16(i))));
    const int total = all.Count();
    const Mailcore::MacroExpander macros(paths_.psMacrosFile, [this] { return clock_.Now(); });
    QStringList sentList;
    QStringList failedList;
    for (int i = 1; i <= total; ++i) {
        msg.Receivers()->Clear();
        msg.CC()->Clear();
        msg.BCC()->Clear();
        msg.Receivers()->Add(std::make_shared<Qpx::Contact>(*all.Item(qint16(i))));
        msg.Subject(built.Subject);
        msg.Content(built.Content);
        pump_();
        macros.ReplaceMacros(msg);
        msmt_->Disconnect();
        if (run.pauseSeconds > 0)
            sleep_(run.pauseSeconds * 1000);
        Connect(run);
        const Qpx::Contact& to = *msg.Receivers()->Item(1);
        (msmt_->SendMsg(msg) ? sentList : failedList)
            << SendLog::Entry(to.DispName(), to.EmailAddr());
    }
    const SendLog::SummaryTexts tips{Tip("SENT_SUCCA"), Tip("SENT_SUCCB"), Tip("SENT_UNSUCCB"),
                                     Tip("FAIL_ADDR")};
    run.log.Append(SendLog::Summary(tips, int(sentList.size()), total, sentList, failedList));
    if (!sentList.isEmpty() && run.delFolder)
        PackedFolder::EmptyFolders(built.Folders, paths_.DataFolder);
}

} // namespace Tavrels
