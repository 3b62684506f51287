/*
 * Composes the texts of the sending log and the result boxes, and appends lines to a monthly log
 * file. The static members only build strings; Stamp, Entry and MessageTo give the shared pieces.
 * Append is the only writer. It records the first failed write in failure_, and End then reads
 * that state to close a block either with a time stamp or with an error line.
 */
#include "mailcore/sending/SendLog.h"

#include "foundation/TxtFile.h"
#include "mailcore/ErrorPolicy.h"
#include "platform/files/StoredFile.h"

#include <QLocale>

#include <cerrno>

namespace Mailcore {

SendLog::SendLog(QString path) : path_(std::move(path)) {}

QString SendLog::PathFor(const QString& logsPath, const QDate& date) {
    // A date in September of year YYYY gives <logs>/YYYY09.log.
    return logsPath + u'/' + date.toString(u"yyyyMM") + u".log";
}

SendLog SendLog::Current(const QString& logsPath) {
    return SendLog(PathFor(logsPath, QDate::currentDate()));
}

QString SendLog::Separator() {
    // Seventy-five hyphens mark the start of a run's block.
    return QString(75, u'-');
}

QString SendLog::Stamp(const QDateTime& when) {
    // HH is the 24-hour clock.
    return QLocale::c().toString(when, u"MMM dd yyyy HH:mm:ss");
}

QString SendLog::Entry(const QString& dispName, const QString& emailAddr) {
    // Name N and address E give "N <E>"; an empty name gives "E".
    return dispName.isEmpty() ? emailAddr : dispName + u" <" + emailAddr + u'>';
}

// Summary picks one of three forms by comparing sent with total. With sent 0 and total 5, it gives
// succA, 5, unsuccB and then the failed list. With sent 2, it gives succA, 2, succB, the sent
// list, failAddr and the failed list. Any sent not below total prints total and the sent list
// only.
QString SendLog::Summary(const SummaryTexts& tips, int sent, int total, const QStringList& sentList,
                         const QStringList& failedList) {
    const QString crlf = QStringLiteral("\r\n");
    const QString sentText = sentList.join(u", ");
    const QString failedText = failedList.join(u", ");
    if (sent == 0)
        return tips.succA + u' ' + QString::number(total) + u' ' + tips.unsuccB + crlf + failedText;
    if (sent < total)
        return tips.succA + u' ' + QString::number(sent) + u' ' + tips.succB + u':' + crlf +
               sentText + crlf + tips.failAddr + crlf + failedText;
    return tips.succA + u' ' + QString::number(total) + u' ' + tips.succB + u':' + crlf + sentText;
}

QString SendLog::Stopped(int total, const QStringList& sentList, const QStringList& failedList,
                         const QStringList& notReached) {
    QStringList lines{
        QStringLiteral("Stopped: %1 of %2 message(s) sent.").arg(sentList.size()).arg(total)};
    if (!sentList.isEmpty())
        lines << u"Sent to: "_qs + sentList.join(u", ");
    if (!failedList.isEmpty())
        lines << u"Failed: "_qs + failedList.join(u", ");
    if (!notReached.isEmpty())
        lines << u"Not reached: "_qs + notReached.join(u", ");
    // The lines are joined with CR LF, so Append writes them as separate log lines.
    return lines.join(u"\r\n");
}

QString SendLog::Resumed(int served, int total, const QString& last) {
    return QStringLiteral("Resumed: %1 of %2 recipient(s) were served before the run was cut off; "
                          "taking up after %3.")
        .arg(served)
        .arg(total)
        .arg(last);
}

QString SendLog::ResumedBulk() {
    return QStringLiteral("Resumed: the message was handed to the server before the run was cut "
                          "off; it is not sent again.");
}

namespace {

QString MessageTo(const QString& entry) {
    // "*" stands for the bulk message, which has no single recipient to name.
    return entry == QLatin1String("*") ? QStringLiteral("the message")
                                       : QStringLiteral("the message to %1").arg(entry);
}

} // namespace

QString SendLog::Unanswered(const QString& entry) {
    return QStringLiteral("Unanswered: the run was cut off after the end of %1 went to the server "
                          "and before its answer; it is not sent again and may not have been "
                          "delivered.")
        .arg(MessageTo(entry));
}

QString SendLog::CutBeforeEnd(const QString& entry) {
    return QStringLiteral("Not sent: the send was stopped and the server did not answer in time; "
                          "%1 was given up before its end.")
        .arg(MessageTo(entry));
}

QString SendLog::CutUnanswered(const QString& entry) {
    return QStringLiteral("Unanswered: the send was stopped and the server did not answer after "
                          "the end of %1; it is not sent again and may not have been delivered.")
        .arg(MessageTo(entry));
}

QString SendLog::ResumeQuestion(int served, int total, const QString& last,
                                const QDateTime& written) {
    // %2 and %3 appear twice, and arg fills every occurrence of the lowest marker. The written
    // time is converted to local time before stamping.
    return QStringLiteral("A one-by-one send of this message stopped on %1 after %2 of its %3 "
                          "recipient(s); the last one served was %4.\n\n"
                          "Yes: take up where it stopped; the %2 served get no second message.\n"
                          "No: send to all %3 recipient(s) again.\n"
                          "Cancel: send nothing now.")
        .arg(Stamp(written.toLocalTime()))
        .arg(served)
        .arg(total)
        .arg(last);
}

QString SendLog::NotTakenUp() {
    return QStringLiteral("Stopped: nothing sent; the earlier, stopped run of this message was "
                          "neither taken up nor sent to all again.");
}

QString SendLog::ResumedSummary(int sentNow, int sentBefore, const QStringList& unanswered) {
    // When sentBefore is 5 and two entries are unanswered, the text says 3 had been sent; the two
    // are then named on a line of their own.
    QString text = QStringLiteral("%1 message(s) sent successfully in this run; %2 had been sent "
                                  "by the earlier run it took up.")
                       .arg(sentNow)
                       .arg(sentBefore - unanswered.size());
    if (!unanswered.isEmpty())
        text += u'\n' + UnansweredSummary(unanswered);
    return text;
}

QString SendLog::UnansweredSummary(const QStringList& unanswered) {
    return QStringLiteral("%1 message(s) of the earlier run went to the server without an answer "
                          "and may not have been delivered: %2.")
        .arg(unanswered.size())
        .arg(unanswered.join(u", "));
}

QString SendLog::NothingSent(const QString& failure) {
    return QStringLiteral("Could not write %1; nothing was sent.").arg(failure);
}

QString SendLog::StoppedBefore(const QString& failure, const QString& entry) {
    // The two-argument arg fills %1 and %2 in a single pass.
    return QStringLiteral("Could not write %1; the run stopped before %2.").arg(failure, entry);
}

QString SendLog::NotWritten(const QString& failure) {
    return QStringLiteral("Could not write %1.").arg(failure);
}

void SendLog::End(const QDateTime& when) const {
    // With no failure the block ends with "End: " and the time. After a failure it ends with an
    // error line, unless an error line was already written after it; in that case nothing is
    // added.
    if (failure_.isEmpty())
        Append(QStringLiteral("End: "), Stamp(when));
    else if (!lossTold_)
        Append(QStringLiteral("Error: "), NotWritten(failure_));
}

void SendLog::Append(const QString& label, const QString& value) const {
    // An unnamed log writes nothing and never records a failure.
    if (path_.isEmpty())
        return;
    // errno is cleared so that any reason reported belongs to this write alone.
    errno = 0;
    const bool ok = Fundal::TxtFile().AppendLine(path_, label, value);
    // Only the labelled form can match "Error: ", because the one-argument Append passes an empty
    // label.
    if (ok && !failure_.isEmpty() && label == u"Error: ")
        lossTold_ = true;
    // failure_ keeps only the first failure; later failures leave it unchanged, and "not written"
    // stands in when the system gave no reason.
    if (!ok && failure_.isEmpty())
        failure_ = QStringLiteral("%1: %2").arg(path_, errno ? Platform::StoredFile::Reason(errno)
                                                             : QStringLiteral("not written"));
    // Every append, failed or not, is passed to the error policy.
    ErrorPolicy::Check(ok, QStringLiteral("append to ") + path_);
}

} // namespace Mailcore
