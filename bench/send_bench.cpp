// links: mailcore corvimo_test_peers
// A one-by-one merge to 1,000 recipients with no pause, against aiosmtpd on loopback, side by
// side with Python's smtplib sending the same 1,000 messages over a fresh connection each.
//
//   build/bench/send_bench --benchmark_counters_tabular=true
#include "mailcore/data/DataFolders.h"
#include "mailcore/data/Tips.h"
#include "mailcore/sending/SendProcedure.h"
#include "mailcore/services/MacroStore.h"
#include "tests/support/peers/SmtpServer.h"

#include "SilentHost.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Sets both the number of messages each bench sends and the divisor behind its per_message figure.
constexpr int Recipients = 1000;

// Replaces any earlier content; if the file cannot be opened, nothing is written and no error is
// reported.
void WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

QString RecipientList() {
    QStringList to;
    for (int i = 0; i < Recipients; ++i)
        to << QStringLiteral("Reader %1 <reader%1@example.org>").arg(i);
    return to.join(QStringLiteral(", "));
}

void BM_OneByOneMerge(benchmark::State& state) {
    Peers::SmtpServer server;
    // The data folders must exist before the account and macro files are written into them.
    if (!server.isRunning() || !Mailcore::DataFolders::InitDataFolders()) {
        state.SkipWithError("no server or data folder");
        return;
    }
    const Mailcore::DataPaths& paths = Mailcore::DataFolders::Paths();
    // One tab-separated account line pointing at the loopback server on whatever port it listens
    // on.
    WriteFile(
        paths.psSMTPFile,
        QStringLiteral("127.0.0.1\t%1\tN\tY\tuser\tsecret\tMe\tme@example.org\t\t\t/SAEND\r\n")
            .arg(server.port()));
    // The default macro lines, each ending in CRLF, including the last.
    WriteFile(paths.psMacrosFile,
              Mailcore::MacroStore::DefaultLines().join(QStringLiteral("\r\n")) + u"\r\n");
    Mailcore::MessageFields fields;
    fields.Account = fields.Sender = fields.ReplyTo = QStringLiteral("me@example.org");
    fields.To = RecipientList();
    fields.PlainText = true;
    // With one message per recipient, the 1,000 addresses in To become 1,000 separate messages.
    fields.OneByOne = true;
    Bench::SilentHost host;
    for (auto _ : state) {
        Mailcore::SendProcedure procedure(host);
        const auto result = procedure.Run(fields);
        // A short count marks the run as failed but still lets the counters below be filled.
        if (result.sent != Recipients)
            state.SkipWithError("not every message was accepted");
    }
    // kIsRate divides the message total by the elapsed time and kInvert turns that into seconds
    // per message, e.g. 1,000 messages in 20 s give 0.02.
    state.counters["per_message"] =
        benchmark::Counter(double(Recipients) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A plain smtplib loop: the same logon (AUTH LOGIN in three steps) and a message of the same
// shape per recipient, built by formatting bytes; QUIT is sent and not waited for, as ours does.
constexpr auto PythonSender = R"(
import smtplib, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
for i in range(count):
    body = ("From: Me <me@example.org>\r\nTo: Reader %d <reader%d@example.org>\r\n"
            "Subject: Hello Reader %d\r\nX-Priority: 3\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n"
            "Dear Reader,\r\nthe monthly news.\r\n" % (i, i, i)).encode()
    s = smtplib.SMTP("127.0.0.1", port, local_hostname="localhost")  # no DNS look-up per message
    s.ehlo()
    s.user, s.password = "user", "secret"
    s.auth("LOGIN", s.auth_login, initial_response_ok=False)
    s.sendmail("me@example.org", ["reader%d@example.org" % i], body)
    s.putcmd("quit")
    s.close()
)";

void BM_PythonSmtplib(benchmark::State& state) {
    Peers::SmtpServer server;
    if (!server.isRunning()) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        QProcess python;
        // The script reads the server's port and the message count from its arguments.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(PythonSender),
                      QString::number(server.port()), QString::number(Recipients)});
        // Waits up to 600,000 ms, that is ten minutes; a timeout or a nonzero exit marks the run
        // as failed.
        if (!python.waitForFinished(600000) || python.exitCode() != 0)
            state.SkipWithError("smtplib run failed");
    }
    state.counters["per_message"] =
        benchmark::Counter(double(Recipients) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One wall-clock run each, so both per_message figures are comparable.
BENCHMARK(BM_OneByOneMerge)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PythonSmtplib)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The data and config folders live inside this temporary folder, which is removed when main
    // returns.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + u"/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    Mailcore::Tips::Folder(QStringLiteral(CORVIMO_TEST_SUPPORT_DIR "/../../lang"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
