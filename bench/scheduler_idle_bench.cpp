// links: mailcore
// The scheduler's idle cost: the real tavrels with 200 scheduled templates, side by side with a
// bare QCoreApplication holding the same two timers (bare_timers, built on its own so that it
// maps nothing of ours). Two rows: ten timer-minutes at ten times the speed under Debian's
// libfaketime (peak resident memory and CPU time, start and first scan included), and one real
// idle minute after the first scan and send tick, at the real speed (CPU time of every thread,
// from the scheduler's own accounting), which is what a desktop pays each minute all day.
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
    double cpuMs = 0;
};

// Run time of every thread of a process so far, in milliseconds; from the scheduler's accounting
// (nanoseconds), not /proc/PID/stat's ten-millisecond ticks. -1 when the process is gone.
double CpuMs(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (pid <= 0 || !tasks.exists())
        return -1;
    double ns = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + "/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// Peak resident set of a running process; -1 when it cannot be read.
double PeakKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return -1;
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

// One of the two programs, started in the home with its data folder.
class Idle {
public:
    Idle(const QString& program, const QString& home, const char* faketime) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_RUNTIME_DIR", home);
        if (faketime) {
            env.insert("LD_PRELOAD", QString::fromLatin1(Faketime));
            env.insert("FAKETIME", faketime);
        }
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(program, {});
        if (process_.waitForStarted())
            pid_ = process_.processId();
    }
    ~Idle() {
        // Only the process started here, never a process group: a pid of 0 would be this one's.
        if (pid_ > 0 && process_.state() != QProcess::NotRunning)
            ::kill(pid_t(pid_), SIGKILL);
        process_.waitForFinished();
    }
    Idle(const Idle&) = delete;
    Idle& operator=(const Idle&) = delete;

    // Still running: an idle program that ended (a lock it could not take) measures nothing.
    bool Running() { return pid_ > 0 && !process_.waitForFinished(0); }
    double CpuMs() const { return ::CpuMs(pid_); }
    double PeakKiB() const { return ::PeakKiB(pid_); }

private:
    QProcess process_;
    qint64 pid_ = 0;
};

QString Bin(const char* name) {
    return QCoreApplication::applicationDirPath() + QLatin1String(name);
}

QString Home(QTemporaryDir& home) {
    WriteData(home.path());
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return home.path();
}

void BM_SchedulerIdleTenMinutes(benchmark::State& state) {
    QTemporaryDir home;
    Home(home);
    Usage tavrels;
    Usage bare;
    for (auto _ : state) {
        Idle ours(Bin("/../bin/tavrels"), home.path(), "+0 x10");
        Idle floor(Bin("/bare_timers"), home.path(), "+0 x10");
        QThread::sleep(RealSeconds);
        if (!ours.Running() || !floor.Running()) {
            state.SkipWithError("a program ended before it was measured");
            return;
        }
        tavrels = {ours.PeakKiB(), ours.CpuMs()};
        bare = {floor.PeakKiB(), floor.CpuMs()};
    }
    state.counters["tavrels_peak_KiB"] = tavrels.peakKiB;
    state.counters["bare_peak_KiB"] = bare.peakKiB;
    state.counters["memory_ratio"] = bare.peakKiB > 0 ? tavrels.peakKiB / bare.peakKiB : 0;
    state.counters["tavrels_cpu_ms"] = tavrels.cpuMs;
    state.counters["bare_cpu_ms"] = bare.cpuMs;
}
BENCHMARK(BM_SchedulerIdleTenMinutes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One real idle minute, after the first scan (at 60 s) and the first send tick (at 65.5 s).
void BM_SchedulerIdleRealMinute(benchmark::State& state) {
    QTemporaryDir home;
    Home(home);
    double ours_ms = 0;
    double bare_ms = 0;
    for (auto _ : state) {
        Idle ours(Bin("/../bin/tavrels"), home.path(), nullptr);
        Idle floor(Bin("/bare_timers"), home.path(), nullptr);
        QThread::sleep(70);
        const double oursBefore = ours.CpuMs();
        const double bareBefore = floor.CpuMs();
        QThread::sleep(RealSeconds);
        if (!ours.Running() || !floor.Running() || oursBefore < 0 || bareBefore < 0) {
            state.SkipWithError("a program ended before it was measured");
            return;
        }
        ours_ms = ours.CpuMs() - oursBefore;
        bare_ms = floor.CpuMs() - bareBefore;
    }
    state.counters["tavrels_cpu_ms"] = ours_ms;
    state.counters["bare_cpu_ms"] = bare_ms;
    state.counters["over_bare_ms"] = ours_ms - bare_ms;
}
BENCHMARK(BM_SchedulerIdleRealMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
