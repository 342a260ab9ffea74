// The AI screen's 2-second read of the action log over a log of 200,000 entries (about 50 MB):
// a warm tick with nothing new, a tick after one entry was appended, and beside them, in the
// same run, a full AIActionLog::recent read of the same file. The goal: a warm tick under 5 ms.
#include "BenchReport.h"
#include "ai/AIActionFeed.h"
#include "ai/AIActionLog.h"
#include "support/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

constexpr int entries = 200000;

// Made at the first call and removed with its contents when the static is destroyed at exit, so
// the log lasts for the whole run.
QTemporaryDir &base()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelk-bench-actions-XXXXXX"));
    return dir;
}

// Builds the same entry for the same number. Numbers divisible by 3 are searches with a count of
// 12, the rest are appends; dates are a second apart, so entry 90 lies 90 seconds after the start.
AIAction entry(int number)
{
    static const QDateTime start = QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc());
    AIAction action(number % 3 == 0 ? AIAction::Kind::search : AIAction::Kind::append,
                    QStringLiteral("Meeting notes %1").arg(number), number % 3 == 0 ? std::optional<qint64>(12) : std::nullopt,
                    QStringLiteral("Projects/Website/Meeting notes %1.md").arg(number), std::nullopt,
                    QStringLiteral("Projects/Website"), QStringLiteral("\n- [ ] Call\n"));
    action.date = start.addSecs(number);
    action.vaultRoot = QStringLiteral("/home/me/Notes");
    return action;
}

// The log, written once: 200,000 lines of about 250 bytes.
const AIActionLog &log()
{
    // The lambda runs once, at the first call, so whichever benchmark comes first pays for the
    // writing.
    static const AIActionLog made = [] {
        AIActionLog log(base().path());
        QFile file(log.path);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk;
        for (int i = 0; i < entries; ++i) {
            chunk += Json::write(entry(i).toJson(), Json::compactEscapingSlash);
            chunk += '\n';
            // Lines are gathered to just over 1 MiB before each write: at about 250 bytes a line,
            // roughly 4,200 lines at a time.
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        // Writes what is left below the threshold. The file closes as the lambda returns, so the
        // data is flushed before any reader opens the log.
        file.write(chunk);
        return log;
    }();
    return made;
}

// One feed shared by the benchmarks, so what it has already read carries over from one to the
// next.
AIActionFeed &feed()
{
    static AIActionFeed f(log().path);
    return f;
}

void warmTick(benchmark::State &state)
{
    // This first read, which also creates the log if needed, stays outside the timed loop; the
    // loop then measures ticks with nothing new.
    feed().recent(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(feed().recent(30));
    state.counters["logMB"] = double(QFileInfo(log().path).size()) / 1e6;
}

void tickAfterAppend(benchmark::State &state)
{
    feed().recent(30);
    // The numbers written so far end at 199,999, so appended entries continue the sequence and
    // carry later dates.
    int next = entries;
    for (auto _ : state) {
        // Timing is paused so that the cost of appending is left out and only the feed's read
        // counts.
        state.PauseTiming();
        log().append(entry(next++));
        state.ResumeTiming();
        benchmark::DoNotOptimize(feed().recent(30));
    }
}

// Calls the log's own `recent` instead of the feed's, as the baseline for the ratios printed at
// the end.
void fullRead(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(log().recent(30));
    state.counters["logMB"] = double(QFileInfo(log().path).size()) / 1e6;
}

} // namespace

// The library adds the iteration count to the reported name, as in
// `AIActionFeed/warm-tick/iterations:200`. `main` looks the times up by that full string, so a
// changed name or count must be changed there too.
BENCHMARK(warmTick)->Name("AIActionFeed/warm-tick")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(tickAfterAppend)->Name("AIActionFeed/tick-after-append")->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(fullRead)->Name("AIActionLog/recent-full-read")->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double warm = reporter.times.value(QStringLiteral("AIActionFeed/warm-tick/iterations:200"));
    const double appended = reporter.times.value(QStringLiteral("AIActionFeed/tick-after-append/iterations:50"));
    const double full = reporter.times.value(QStringLiteral("AIActionLog/recent-full-read/iterations:3"));
    std::printf("warm tick %.3f ms, tick after one append %.3f ms, full recent() read %.1f ms (goal: warm tick under 5 ms)\n",
                warm, appended, full);
    std::printf("full read / warm tick = %.0fx, full read / tick after append = %.0fx\n",
                reporter.ratio(QStringLiteral("AIActionLog/recent-full-read/iterations:3"), QStringLiteral("AIActionFeed/warm-tick/iterations:200")),
                reporter.ratio(QStringLiteral("AIActionLog/recent-full-read/iterations:3"), QStringLiteral("AIActionFeed/tick-after-append/iterations:50")));
    benchmark::Shutdown();
    return 0;
}
