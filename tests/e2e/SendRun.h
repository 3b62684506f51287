#pragma once

#include "tests/mailcore/sending/QtPrinters.h"
#include "tests/support/peers/SmtpServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace E2e {

// The server most sends here meet: STARTTLS with AUTH LOGIN required, its certificate trusted.
Peers::SmtpServerOptions LoginServerOptions();

// A user's data folder with one account, the default macros and one template, and a run of
// the test driver on it.
class SendRun {
public:
    struct Template {
        QString to, cc, bcc;
        QString subject;
        QString content;
        QStringList attachments;
        bool oneByOne = false;
        QString priority = QStringLiteral("Normal");
        bool rich = false;
        QString encoding = QStringLiteral("utf-8");
    };

    SendRun();

    bool IsValid() const { return home_.isValid(); }
    QString Home() const { return home_.path(); }
    // The account me@example.org on 127.0.0.1:port with STARTTLS and AUTH LOGIN.
    void Account(quint16 port);
    void Save(const QString& name, const Template& t);

    // Runs the driver; its output lines, the last one "RESULT ...".
    QStringList Send(const QString& name, const QStringList& extra = {});
    // What the last run wrote to standard error.
    const QString& Errors() const { return errors_; }
    // A file of the data folder, as the programs name it.
    QString DataPath(const QString& relative) const;
    // The month's log with its times, dates and this home masked, "\n" between lines; empty
    // when a line lacks its CR LF.
    QString MaskedLog() const;

    static QString Golden(const QString& name);

private:
    void Write(const QString& relative, const QString& text) const;

    QTemporaryDir home_;
    QString errors_;
};

} // namespace E2e
