/*
 * Builds a throwaway user data folder for the send driver, runs the driver against it and reads
 * back what it left. The constructor writes the options and default macros; Account writes the one
 * SMTP account and Save writes one template's head and content, all as CR LF text under DataPath.
 * Send starts the driver with XDG_DATA_HOME and XDG_CONFIG_HOME inside the temporary folder, keeps
 * its standard error and returns its output lines. MaskedLog then reads the month's log that run
 * wrote and masks times, dates and the home path so it can be compared with a Golden file.
 */
#include "tests/e2e/SendRun.h"

#include "mailcore/services/MacroStore.h"
#include "tests/support/peers/ClientTimeout.h"
#include "tests/support/peers/TestCa.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace E2e {

Peers::SmtpServerOptions LoginServerOptions() {
    Peers::TestCa::trusted();
    Peers::SmtpServerOptions options;
    options.mode = Peers::SmtpMode::StartTls;
    options.authRequired = true;
    return options;
}

SendRun::SendRun() {
    // INI-style sections with CR LF line ends, in the format the driver reads its options from.
    Write(QStringLiteral("data/options.dll"),
          QStringLiteral("[Proxy Server]\r\nUse=False\r\n[Other]\r\nOBO Interval=0\r\n"));
    Write(QStringLiteral("data/macros.dll"),
          Mailcore::MacroStore::DefaultLines().join(QStringLiteral("\r\n")) + u"\r\n");
}

QString SendRun::DataPath(const QString& relative) const {
    // Send points XDG_DATA_HOME at home_/data, so this subtree is where the driver itself looks
    // for the same files.
    return home_.filePath(u"data/Zelo/Korb/"_qs + relative);
}

void SendRun::Write(const QString& relative, const QString& text) const {
    const QString path = DataPath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

void SendRun::Account(quint16 port) {
    Write(QStringLiteral("data/smtp.dll"),
          QStringLiteral("127.0.0.1\t%1\tT\tY\tuser\tsecret\tMe\tme@example.org\tReceipts\t"
                         "receipts@example.org\t/SAEND\r\n")
              .arg(port));
}

void SendRun::Save(const QString& name, const Template& t) {
    const QString head = QStringLiteral(
        "[Head]\r\nSMTP Account=me@example.org\r\nSender Type=Custom\r\n"
        "Sender=Me Myself <me@example.org>\r\nReply Receiver Type=Custom\r\n"
        "Reply Receiver=replies@example.org\r\nTo=%1\r\nCC=%2\r\nBCC=%3\r\nSubject=%4\r\n"
        "Attachments=%5\r\nDate & Time=Actual\r\nType=%8\r\nEncoding=%9\r\n"
        "Priority=%6\r\nOne By One=%7\r\nReceipt=False\r\n");
    // arg() fills placeholders by number, not by position in the text: %6 priority, %7 one-by-one,
    // %8 Type and %9 Encoding. So t.rich true gives "Type=Rich", and the subject is stored as
    // Base64 of its UTF-8 bytes.
    Write(u"data/templates/head_"_qs + name + u".dll",
          head.arg(t.to, t.cc, t.bcc, QString::fromLatin1(t.subject.toUtf8().toBase64()),
                   t.attachments.join(u'|'), t.priority,
                   t.oneByOne ? QStringLiteral("True") : QStringLiteral("False"),
                   t.rich ? QStringLiteral("Rich") : QStringLiteral("Plain"), t.encoding));
    Write(u"data/templates/content_"_qs + name + u".dll", t.content);
}

QStringList SendRun::Send(const QString& name, const QStringList& extra) {
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    driver.setProcessEnvironment(env);
    Peers::EndWithTest(driver);
    driver.start(QStringLiteral(CORVIMO_BIN_DIR "/send_driver"), QStringList{name} + extra);
    // After two minutes the driver is killed, and whatever output it produced so far is still read
    // and returned.
    if (!driver.waitForFinished(120000))
        driver.kill();
    errors_ = QString::fromUtf8(driver.readAllStandardError());
    // SkipEmptyParts drops the empty piece after the trailing newline, so the last element is the
    // RESULT line.
    return QString::fromUtf8(driver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString SendRun::MaskedLog() const {
    QFile file(DataPath(u"logs/"_qs + QDate::currentDate().toString(u"yyyyMM") + u".log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Every '\n' must belong to a "\r\n" and the text must end with one: "a\r\nb\n" has two '\n'
    // but one "\r\n", so the result is empty.
    if (!text.endsWith(u"\r\n") || text.count(u'\n') != text.count(u"\r\n"))
        return {};
    // Dropping the last CR LF matches Golden, which trims its file.
    text.chop(2);
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(home_.path(), u"<home>"_qs);
    static const QRegularExpression stamp(
        QStringLiteral("^(Begin|End): \\w{3} \\d\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression date(
        QStringLiteral("^Date & Time: \\w{3}, \\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d$"),
        QRegularExpression::MultilineOption);
    // The \1 keeps whether the line was Begin or End; only the time after it is masked.
    text.replace(stamp, QStringLiteral("\\1: <time>"));
    text.replace(date, QStringLiteral("Date & Time: <date>"));
    return text;
}

QString SendRun::Golden(const QString& name) {
    QFile file(QStringLiteral(CORVIMO_TEST_DATA_DIR "/") + name);
    // A missing golden file yields an empty string, so the comparison fails instead of the test
    // crashing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace E2e
