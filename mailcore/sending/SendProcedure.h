#pragma once

#include "mailcore/sending/MessageFields.h"
#include "mailcore/sending/SendEvents.h"
#include "mailcore/sending/SendHost.h"
#include "mailcore/sending/SendLog.h"
#include "mailcore/sending/SendSettings.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Qpx {
class Message;
class SMTP;
} // namespace Qpx

namespace Mailcore {

// The main program's send: checks, the run's log block, the connection, message assembly,
// attachments and folder archives, then the delivery steps the scheduler runs too
// (MessageDelivery), and the end. One object serves one program; it refuses a second run while
// one is going (a Send chosen while waiting events run inside a send).
class SendProcedure {
public:
    enum class Outcome {
        OtherRun,
        Refused,
        ConnectFailed,
        AttachmentFailed,
        Sent,
        NotSent,
        Stopped,
        // The journal or the log could not be written (the run sent nothing more, or its
        // result is not on record), or a journal there could not be read (nothing was sent).
        WriteFailed
    };
    struct Result {
        Outcome outcome = Outcome::Refused;
        int sent = 0;  // messages the server accepted
        int total = 0; // messages the run meant to send
    };

    static constexpr auto SendingStatus =
        " Sending email, please click here to display the progress...";
    static constexpr auto ReadyStatus = " Ready.";

    explicit SendProcedure(SendHost& host);
    ~SendProcedure();
    SendProcedure(const SendProcedure&) = delete;
    SendProcedure& operator=(const SendProcedure&) = delete;

    // Paths default to the data folder's logs and zips.
    void Paths(const QString& logsPath, const QString& zipsPath);

    bool SendRunning() const { return running_; }
    // The SMTP object of the running send; nothing between runs.
    Qpx::SMTP* psmt() const { return psmt_.get(); }

    Result Run(const MessageFields& fields);

private:
    struct RunState;

    bool Connect(const RunState& run, const SendSettings& settings);
    Result ConnectionFailed(const RunState& run);
    void UseDefaultAccount(RunState& run);
    Result AccountMissing(const RunState& run);
    Result KeyMissing(const RunState& run, const QString& why);
    Result Deliver(RunState& run);
    void TakeSubjectAndContent(RunState& run);
    // The same message to the same recipients gives the same key.
    QString JournalKey(const RunState& run) const;
    void Closing(const RunState& run, Outcome outcome);
    void Release();

    SendHost& host_;
    QString logsPath_;
    QString zipsPath_;
    bool running_ = false;
    std::unique_ptr<Qpx::SMTP> psmt_;
    std::unique_ptr<SendEvents> events_;
};

} // namespace Mailcore
