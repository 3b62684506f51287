// links: qpx corvimo_test_peers
// One bulk message to 25,000, 50,000 and 100,000 recipients (a third each in To, Cc and Bcc),
// against a local server that only counts: the time per recipient (counter us_per_rcpt) and the
// peak memory of building and sending the message above the resident size before it (counter
// peak_MB). Both should grow linearly with the recipients.
#include "smtp/SMTP.h"
#include "tests/support/peers/CountingServer.h"

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <fstream>

namespace {

void BM_BulkEnvelope(benchmark::State& state) {
    static Peers::CountingServer server;
    const int n = int(state.range(0));
    for (auto _ : state) {
        ProcessMemory::ResetPeak();
        const qint64 before = ProcessMemory::StatusBytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        bool sent = false;
        {
            Qpx::Message msg;
            msg.SenderAddress("s@example.org");
            for (int i = 1; i <= n; ++i) {
                auto contact = std::make_shared<Qpx::Contact>();
                contact->EmailAddr(QStringLiteral("r%1@example.org").arg(i));
                (i % 3 == 0 ? msg.BCC() : i % 3 == 1 ? msg.Receivers() : msg.CC())->Add(contact);
            }
            Qpx::SMTP smtp;
            smtp.Connect("127.0.0.1", server.port());
            sent = smtp.SendMsg(msg);
            smtp.Disconnect();
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["us_per_rcpt"] = timer.nsecsElapsed() / 1e3 / n;
        state.counters["peak_MB"] =
            double(ProcessMemory::StatusBytes("VmHWM:") - before) / (1024 * 1024);
        if (!sent)
            state.SkipWithError("the message was not accepted");
    }
}

} // namespace

BENCHMARK(BM_BulkEnvelope)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
