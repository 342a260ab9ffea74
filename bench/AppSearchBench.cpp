// The search as the header's field drives it, on a generated 10,000-note, 50 MB vault: ten
// keystrokes 50 ms apart, then the time from the last one to its results less the 0.2 s wait,
// and the CPU the process used for the whole typing; beside `rg -i -F -l WORD VAULT` on the same
// folder in the same run. Goal: within 3x of rg.
#include "BenchReport.h"
#include "BenchVault.h"
#include "model/AppModel.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace zelk;

namespace {

constexpr int notes = 10000;
constexpr int padding = 4300; // about 5 KB a note, 50 MB in all
const QString word = QStringLiteral("Conference"); // ten keystrokes

// The word goes in here in lower case while the search types it with a capital, so case must be
// ignored to match it, as rg does with -i.
QString vaultFolder() { return bench::vaultOnDisk(notes, padding, QStringLiteral("conference")); }

// Covers all threads of the process, so search work done off the main thread is counted as well.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts only children that have ended and been waited for, so the second reading must come after
// waitForFinished.
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Turns an event loop instead of sleeping, so the model's timers and queued signals go on between
// keystrokes.
void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void typing(benchmark::State &state)
{
    const Vault vault(vaultFolder());
    AppModel model;
    model.setVault(vault);
    model.setSnapshot(vault.scan());
    double cpu = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        model.setSearchText(QString());
        const double cpuBefore = processCpuSeconds();
        // Types the nine prefixes from "C" to "Conferenc"; the tenth keystroke is the whole word,
        // timed on its own below.
        for (int key = 1; key < word.size(); ++key) {
            model.setSearchText(word.left(key));
            pause(50);
        }
        QEventLoop loop;
        // Connected only now, so signals from clearing the field or from the pauses cannot end the
        // wait. The signal has to come once exec is running, as a quit before that has no effect.
        const auto done = QObject::connect(&model, &AppModel::searchResultsChanged, &loop, &QEventLoop::quit);
        const auto last = std::chrono::steady_clock::now();
        model.setSearchText(word);
        loop.exec();
        const auto end = std::chrono::steady_clock::now();
        QObject::disconnect(done);
        cpu += processCpuSeconds() - cpuBefore;
        found = model.searchResults().size();
        // Manual time is in seconds: results 230 ms after the last key, less a wait of 200 ms, are
        // reported as 0.030. The CPU figure above spans the whole typing instead.
        state.SetIterationTime(std::chrono::duration<double>(end - last - model.searchWait).count());
    }
    state.counters["notes_found"] = double(found);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void ripgrep(benchmark::State &state)
{
    const QString folder = vaultFolder();
    double cpu = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        const double before = childCpuSeconds();
        QProcess rg;
        rg.start(QStringLiteral("rg"), {QStringLiteral("-i"), QStringLiteral("-F"), QStringLiteral("-l"), word, folder});
        rg.waitForFinished(-1);
        // With -l, rg prints one path a line, so the newlines count the matching notes.
        found = rg.readAllStandardOutput().count('\n');
        cpu += childCpuSeconds() - before;
    }
    state.counters["notes_found"] = double(found);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Called ahead of the benchmarks so that generating the vault is not part of either one.
    vaultFolder();
    benchmark::RegisterBenchmark("Ripgrep", ripgrep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Typing", typing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The iteration counts are part of these keys, so a change to Iterations above needs the same
    // change here. A key that is not found reads as 0, and the ratio is then not printed.
    const double ours = reporter.times.value(QStringLiteral("Typing/iterations:10/manual_time"));
    const double theirs = reporter.times.value(QStringLiteral("Ripgrep/iterations:20"));
    if (ours > 0 && theirs > 0)
        std::printf("%d notes, 50 MB: results after the last keystroke less the wait / rg -i -F -l = %.2fx (goal within 3x)\n",
                    notes, ours / theirs);
    benchmark::Shutdown();
    return 0;
}
