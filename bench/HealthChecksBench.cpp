// Context health checks and the sources queries over vaults of 1,000 to 10,000 notes. The
// backlink questions go through an index built once per call; the per-note backlink query of
// the snapshot is measured beside it as the quadratic pass that the index avoids.
#include "BenchVault.h"
#include "services/ContextHealth.h"
#include "services/Sources.h"

#include <benchmark/benchmark.h>

using namespace zelk;

namespace {

VaultSnapshot vaultOf(int notes)
{
    return bench::generatedVault(notes, {{Bucket::inbox, QStringLiteral("Inbox"), 0, 1},
                                         {Bucket::projects, QStringLiteral("Projects"), 100, 2},
                                         {Bucket::areas, QStringLiteral("Areas"), 20, 1},
                                         {Bucket::resources, QStringLiteral("Resources"), 50, 4},
                                         {Bucket::sources, QStringLiteral("Sources"), 0, 2}});
}

const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc());

} // namespace

static void BM_ContextHealthCheck(benchmark::State &state)
{
    const VaultSnapshot snapshot = vaultOf(int(state.range(0)));
    qsizetype issues = 0;
    for (auto _ : state) {
        const QList<ContextIssue> found = ContextHealth::check(snapshot, now);
        issues = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["issues"] = double(issues);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContextHealthCheck)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

static void BM_UnprocessedSources(benchmark::State &state)
{
    const VaultSnapshot snapshot = vaultOf(int(state.range(0)));
    qsizetype waiting = 0;
    for (auto _ : state) {
        const QList<Note> found = Sources::unprocessedSources(snapshot);
        waiting = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["waiting"] = double(waiting);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnprocessedSources)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The peer: the same question asked of VaultSnapshot::backlinks note by note.
static void BM_UnprocessedSourcesPerNoteBacklinks(benchmark::State &state)
{
    const VaultSnapshot snapshot = vaultOf(int(state.range(0)));
    qsizetype waiting = 0;
    for (auto _ : state) {
        QList<Note> found;
        for (const Note &note : snapshot.notes)
            if (note.bucket == Bucket::sources && !note.tags.contains(Sources::conversationTag)
                && snapshot.backlinks(note).isEmpty())
                found << note;
        waiting = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["waiting"] = double(waiting);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnprocessedSourcesPerNoteBacklinks)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
