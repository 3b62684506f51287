#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Mailcore {

// The month's sending log: one file per calendar month, one CR LF line per append, each
// append its own open and close so that both programs can write to it at the same time. The
// first append that fails is kept (Failure): a send run does not go on without its log.
class SendLog {
public:
    explicit SendLog(QString path = {});

    // <logs>/YYYYMM.log for the given date.
    static QString PathFor(const QString& logsPath, const QDate& date);
    // The log of the month current at this moment.
    static SendLog Current(const QString& logsPath);

    static QString Separator();
    // "MMM DD YYYY HH:MM:SS" with the English abbreviated month name, whatever the locale, so
    // that every log reads the same.
    static QString Stamp(const QDateTime& when);

    // A recipient as the log and the summary list it: the address alone without a name.
    static QString Entry(const QString& dispName, const QString& emailAddr);

    struct SummaryTexts {
        QString succA, succB, unsuccB, failAddr;
    };
    // The one-by-one result: two lines when none or all went out, four otherwise.
    static QString Summary(const SummaryTexts& tips, int sent, int total,
                           const QStringList& sentList, const QStringList& failedList);

    // A stopped one-by-one run: how many went out, who received the mail, whose send failed and
    // who was not reached.
    static QString Stopped(int total, const QStringList& sentList, const QStringList& failedList,
                           const QStringList& notReached);

    // A run taking up after an earlier one was cut off: how many recipients that one served
    // and the last of them.
    static QString Resumed(int served, int total, const QString& last);
    // A bulk message that an earlier, cut-off run had handed to the server.
    static QString ResumedBulk();
    // A recipient (or the bulk message, entry "*") whose final dot went out but whose answer the
    // cut-off run never got: not sent again, so it may be missing.
    // A stop cut a wait on the server: entry's message did not reach its end, or it did and
    // no answer came.
    static QString CutBeforeEnd(const QString& entry);
    static QString CutUnanswered(const QString& entry);
    static QString Unanswered(const QString& entry);

    // An earlier, stopped one-by-one run of the message: the question whether to take up after
    // it (Yes), send to all again (No) or send nothing (Cancel).
    static QString ResumeQuestion(int served, int total, const QString& last,
                                  const QDateTime& written);
    // That question answered with "send nothing".
    static QString NotTakenUp();
    // The result box of a run that took up after an earlier one; sentBefore counts the
    // earlier run's unanswered messages, which are named apart as the log names them.
    static QString ResumedSummary(int sentNow, int sentBefore, const QStringList& unanswered);
    // The earlier run's messages that went out unanswered, counted apart from the sent ones.
    static QString UnansweredSummary(const QStringList& unanswered);

    // A journal or log that could not be written (what, with the system's reason): nothing was
    // sent; the run stopped before entry; or, after the last message, only that it failed.
    static QString NothingSent(const QString& failure);
    static QString StoppedBefore(const QString& failure, const QString& entry);
    static QString NotWritten(const QString& failure);

    const QString& Path() const { return path_; }
    // Appends the text and CR LF; a text holding CR LF pairs becomes several lines. A failed
    // write is dropped, or ends the program under "/D".
    void Append(const QString& text) const { Append({}, text); }
    void Append(const QString& label, const QString& value) const;

    // Closes a block with "End: " and the time; after a line of it was lost, with an "Error: "
    // line saying so instead (unless an error line after the loss said it already), so that a
    // block missing a line never reads as complete.
    void End(const QDateTime& when) const;

    // The first append that failed: the file and the system's reason; empty while none did.
    const QString& Failure() const { return failure_; }

private:
    QString path_;
    mutable QString failure_;
    mutable bool lossTold_ = false; // an error line was written after the failure
};

} // namespace Mailcore
