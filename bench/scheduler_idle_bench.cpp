// links: mailcore
// The scheduler's idle cost over ten minutes: the real tavrels with 200 scheduled templates,
// side by side with a bare QCoreApplication holding the same two timers (bare_timers, built on
// its own so that it maps nothing of ours), both run at ten times the speed under Debian's
// libfaketime (one real minute is ten minutes of timers).
// Reports each program's peak resident memory and CPU time.
//
//   build/bench/scheduler_idle_bench --benchmark_counters_tabular=true
#include "mailcore/schedule/ScheduleEntry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int Templates = 200;
constexpr int RealSeconds = 60;
constexpr auto Faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

struct Usage {
    double peakKiB = 0;
    double cpuSeconds = 0;
};

// Peak resident set and user plus system time of a running process.
Usage Measure(qint64 pid) {
    Usage usage;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                usage.peakKiB = line.mid(6).trimmed().split(' ').first().toDouble();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
        usage.cpuSeconds = ticks / double(sysconf(_SC_CLK_TCK));
    }
    return usage;
}

void WriteData(const QString& home) {
    const QString templates = home + "/data/Zelo/Korb/data/templates";
    QDir().mkpath(templates);
    const QTime time(3, 0);
    for (int i = 0; i < Templates; ++i) {
        QFile file(templates + QStringLiteral("/sche_Template %1.dll").arg(i));
        file.open(QIODevice::WriteOnly);
        for (const QString& line :
             {Mailcore::ScheduleEntry::Yearly({2000, 2, 29}, time),
              Mailcore::ScheduleEntry::MonthlyByWeekday(QStringLiteral("Last"), 2, time),
              Mailcore::ScheduleEntry::Weekly(3, time, {{"30", "3"}}),
              Mailcore::ScheduleEntry::Daily(time, {{"10", "5"}})})
            file.write(line.toLatin1() + "\r\n");
    }
}

Usage Run(const QString& program, const QStringList& arguments, const QString& home) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home);
    env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
    env.insert("FAKETIME", "+0 x10");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForStarted();
    QThread::sleep(RealSeconds);
    const Usage usage = Measure(process.processId());
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
    return usage;
}

void BM_SchedulerIdleTenMinutes(benchmark::State& state) {
    QTemporaryDir home;
    WriteData(home.path());
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString bin = QCoreApplication::applicationDirPath() + "/../bin/tavrels";
    Usage tavrels;
    Usage bare;
    for (auto _ : state) {
        tavrels = Run(bin, {}, home.path());
        bare = Run(QCoreApplication::applicationDirPath() + "/bare_timers", {}, home.path());
    }
    state.counters["tavrels_peak_KiB"] = tavrels.peakKiB;
    state.counters["bare_peak_KiB"] = bare.peakKiB;
    state.counters["memory_ratio"] = bare.peakKiB > 0 ? tavrels.peakKiB / bare.peakKiB : 0;
    state.counters["tavrels_cpu_s"] = tavrels.cpuSeconds;
    state.counters["bare_cpu_s"] = bare.cpuSeconds;
}
BENCHMARK(BM_SchedulerIdleTenMinutes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
