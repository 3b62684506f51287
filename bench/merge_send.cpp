// links: mailcore
// A command-line one-by-one merge for bench/compare.sh: sends COUNT personalised messages
// through the send procedure of the main program, over one connection with AUTH LOGIN (user
// "user", password "secret"), to a server on loopback, with the journal and the data folder of a
// fresh user (XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder).
//
//   merge_send PORT COUNT
//
// Exits 0 when the server accepted every message.
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendProcedure.h"
#include "mailcore/services/MacroStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

class SilentProgress : public Mailcore::ProgressView {
public:
    bool IsShown() const override { return shown_; }
    void SetShown(bool shown) override { shown_ = shown; }
    void SetCount(const QString&) override {}
    void SetStep(const QString&) override {}

private:
    bool shown_ = false;
};

class SilentHost : public Mailcore::SendHost {
public:
    QString Mode() const override { return QStringLiteral("M"); }
    QString Subject() override { return QStringLiteral("Hello {Full Name of The Recipient}"); }
    QString Content() override {
        return QStringLiteral("Dear {First Name of The Recipient},\r\nthe monthly news.\r\n");
    }
    void ShowMessage(Style, const QString& text) override { QTextStream(stderr) << text << '\n'; }
    void ShowOptions(OptionsTab) override {}
    void Focus(Field) override {}
    void RecipientsUsed() override {}
    Mailcore::ProgressView& Progress() override { return progress_; }
    void SetStatusText(const QString&) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    bool StopRequested() const override { return false; }
    void ClearStop() override {}
    Mailcore::SendSettings Settings() override { return {"False", {}, "0"}; }

private:
    SilentProgress progress_;
};

bool WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush();
}

QString RecipientList(int count) {
    QStringList to;
    for (int i = 0; i < count; ++i)
        to << QStringLiteral("Reader %1 <reader%1@example.org>").arg(i);
    return to.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + u"/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: merge_send PORT COUNT\n";
        return 2;
    }
    const int count = args[2].toInt();
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
    if (!home.isValid() || !Mailcore::DataFolders::InitDataFolders())
        return 2;
    const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
    if (!WriteFile(
            paths.psSMTPFile,
            QStringLiteral("127.0.0.1\t%1\tN\tY\tuser\tsecret\tMe\tme@example.org\t\t\t/SAEND\r\n")
                .arg(args[1])) ||
        !WriteFile(paths.psMacrosFile,
                   Mailcore::MacroStore::DefaultLines().join(QStringLiteral("\r\n")) + u"\r\n"))
        return 2;
    Mailcore::MessageFields fields;
    fields.Account = fields.Sender = fields.ReplyTo = QStringLiteral("me@example.org");
    fields.To = RecipientList(count);
    fields.PlainText = true;
    fields.OneByOne = true;
    SilentHost host;
    Mailcore::SendProcedure procedure(host);
    const auto result = procedure.Run(fields);
    return result.sent == count ? 0 : 1;
}
