// links: qpx corvimo_test_peers
// 500 messages, each over its own connection, to a local aiosmtpd server, plain and
// STARTTLS+AUTH LOGIN, beside Python's smtplib doing the same in the same run (counter
// ms_per_msg). STARTTLS runs twice: the test CA named by SSL_CERT_FILE, then found through
// SSL_CERT_DIR with SSL_CERT_FILE unset. Also the peak memory of sending a message with a 20 MB
// attachment, above the resident size before the send (counter peak_MB and peak_x, the multiple of
// the attachment).
#include "smtp/SMTP.h"
#include "tests/support/peers/SmtpServer.h"
#include "tests/support/peers/TestCa.h"

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

// Each timed run sends this many messages, and ms_per_msg divides the run's time by it. For
// example, 500 messages in 2000 ms give 4 ms per message.
constexpr int Messages = 500;

// Plain uses neither TLS nor a login. CertFile and CertDir both use STARTTLS with AUTH and differ
// only in how the test CA reaches the two clients.
enum class Trust { Plain, CertFile, CertDir };

// Where the test CA is found, for both clients.
void trustThrough(Trust trust) {
    if (trust == Trust::CertDir) {
        // The folder is fetched once and kept in the static, so every later CertDir call reuses
        // the same path.
        static const QString folder = Peers::TestCa::trusted().certDir();
        qunsetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_DIR", QFile::encodeName(folder));
    } else {
        // SSL_CERT_DIR is cleared so that a CertDir run earlier in the process does not leave a
        // second way to the CA open.
        Peers::TestCa::trusted().trust();
        qunsetenv("SSL_CERT_DIR");
    }
}

// A server of its own for each way, so that no TLS session carries over from one to the next.
Peers::SmtpServer& server(Trust trust) {
    // The servers live for the whole process, one per Trust value, each made on first use.
    // CertFile and CertDir get separate servers even though their options are the same.
    static std::map<Trust, std::unique_ptr<Peers::SmtpServer>> servers;
    const bool startTls = trust != Trust::Plain;
    auto& slot = servers[trust];
    if (!slot) {
        Peers::SmtpServerOptions options;
        options.mode = startTls ? Peers::SmtpMode::StartTls : Peers::SmtpMode::Plain;
        // A login is demanded only with STARTTLS. This matches sendOne, which sets the user and
        // password only in that case.
        options.authRequired = startTls;
        slot = std::make_unique<Peers::SmtpServer>(options);
    }
    return *slot;
}

// Sends one message over a fresh connection and gives SendMsg's result. Disconnect runs whether or
// not the send succeeded, and the bool adds as 0 or 1 to the caller's count.
bool sendOne(quint16 port, bool startTls, Qpx::Message& msg) {
    Qpx::SMTP smtp;
    if (startTls) {
        smtp.Protocol(Qpx::qpxTLS);
        smtp.SMTPUser("user");
        smtp.SMTPPasswd("secret");
    }
    smtp.Connect("127.0.0.1", port);
    const bool sent = smtp.SendMsg(msg);
    smtp.Disconnect();
    return sent;
}

// One recipient and a body of 20 identical lines. The Python body carries the same From, To and
// Subject and the same text, so both clients send alike.
void smallMessage(Qpx::Message& msg) {
    auto to = std::make_shared<Qpx::Contact>();
    to->DispName("Anna");
    to->EmailAddr("anna@example.org");
    msg.Receivers()->Add(to);
    msg.SenderAddress("sender@example.org");
    msg.Subject("Benchmark");
    msg.Content(QString("A short plain message.\r\n").repeated(20));
}

// The same msg object is sent Messages times within one iteration. The time covers each message's
// connect, and with STARTTLS also its handshake and login.
void BM_Qpx(benchmark::State& state, Trust trust) {
    trustThrough(trust);
    const bool startTls = trust != Trust::Plain;
    const quint16 port = server(trust).port();
    Qpx::Message msg;
    smallMessage(msg);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int sent = 0;
        for (int i = 0; i < Messages; ++i)
            sent += sendOne(port, startTls, msg);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["ms_per_msg"] = timer.nsecsElapsed() / 1e6 / Messages;
        // The time and the counter are already recorded at this point, so a run that fails partly
        // still shows its figures but is marked as skipped.
        if (sent != Messages)
            state.SkipWithError("a message was not accepted");
    }
}

// The same loop and dialogue in Python; the time is taken inside Python, so its start-up does
// not count.
const char* smtplibLoop = R"(
import os, smtplib, ssl, sys, time
port, tls, count = int(sys.argv[1]), sys.argv[2] == "1", int(sys.argv[3])
ctx = ssl.create_default_context(cafile=os.environ.get("SSL_CERT_FILE"))
body = b"From: <sender@example.org>\r\nTo: \"Anna\" <anna@example.org>\r\nSubject: Benchmark\r\n" \
       b"MIME-Version: 1.0\r\n\r\n" + b"A short plain message.\r\n" * 20
start = time.perf_counter()
for _ in range(count):
    s = smtplib.SMTP("127.0.0.1", port, local_hostname="localhost")  # no DNS look-up per message
    if tls:
        s.starttls(context=ctx)
        s.ehlo()
        s.user, s.password = "user", "secret"  # AUTH LOGIN, three steps, as the component does
        s.auth("LOGIN", s.auth_login, initial_response_ok=False)
    s.sendmail("sender@example.org", ["anna@example.org"], body)
    s.putcmd("quit")
    s.close()
print(time.perf_counter() - start)
)";

// The Python child inherits the environment that trustThrough set. With SSL_CERT_FILE unset,
// cafile is None and create_default_context falls back to the default paths, which honour
// SSL_CERT_DIR.
void BM_Smtplib(benchmark::State& state, Trust trust) {
    trustThrough(trust);
    const bool startTls = trust != Trust::Plain;
    const quint16 port = server(trust).port();
    for (auto _ : state) {
        QProcess python;
        // The words after the -c script become sys.argv[1] to sys.argv[3]: the port, 1 or 0 for
        // TLS, and the message count.
        python.start("/usr/bin/python3", {"-c", smtplibLoop, QString::number(port),
                                          startTls ? "1" : "0", QString::number(Messages)});
        // Waits up to 600000 ms, that is ten minutes. A timeout or a non-zero exit skips the
        // benchmark with no time recorded.
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("smtplib loop failed");
            return;
        }
        // The child prints only the seconds measured by perf_counter. For example, "2.5" gives an
        // iteration time of 2.5 s and 5 ms per message.
        const double seconds = python.readAllStandardOutput().trimmed().toDouble();
        state.SetIterationTime(seconds);
        state.counters["ms_per_msg"] = seconds * 1e3 / Messages;
    }
}

void BM_PeakMemory20MBAttachment(benchmark::State& state) {
    constexpr qint64 Size = 20 * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        // Size / block.size() = 20971520 / 1048576 = 20 blocks. fillRange fills 32-bit words, so
        // each block takes 1048576 / 4 = 262144 words.
        for (int i = 0; i < Size / block.size(); ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                                  block.size() / 4);
            file.write(block);
        }
    }
    const quint16 port = server(Trust::Plain).port();
    for (auto _ : state) {
        Qpx::Message msg;
        smallMessage(msg);
        auto attach = std::make_shared<Qpx::Attach>();
        attach->FileName("big.bin");
        attach->FullName(path);
        msg.Attachs()->Add(attach);
        // The peak is reset just before the base is read, so the VmHWM read afterwards minus
        // before is the most this send added above the resident size.
        ProcessMemory::ResetPeak();
        const qint64 before = ProcessMemory::StatusBytes("VmRSS:");
        if (!sendOne(port, false, msg))
            state.SkipWithError("the message was not accepted");
        const double peak = double(ProcessMemory::StatusBytes("VmHWM:") - before);
        state.counters["peak_MB"] = peak / (1024 * 1024);
        // The growth as a multiple of the attachment: for example, 50 MB above before gives 50 /
        // 20 = 2.5.
        state.counters["peak_x"] = peak / Size;
    }
}

} // namespace

// Each benchmark runs exactly one iteration, timed by SetIterationTime. The pairs are registered
// Plain, then CertFile, then CertDir, and each run sets its own trust first.
BENCHMARK_CAPTURE(BM_Qpx, Plain, Trust::Plain)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Smtplib, Plain, Trust::Plain)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Qpx, StartTlsAuth, Trust::CertFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Smtplib, StartTlsAuth, Trust::CertFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Qpx, StartTlsAuthCertDir, Trust::CertDir)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Smtplib, StartTlsAuthCertDir, Trust::CertDir)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
// Real time is used here because this function never calls SetIterationTime.
BENCHMARK(BM_PeakMemory20MBAttachment)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The CA is made before Initialize, so it exists before any benchmark picks its way of
    // trusting it.
    Peers::TestCa::trusted(); // sets SSL_CERT_FILE for both clients
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
