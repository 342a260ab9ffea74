// Applying the scan of a 10,000-note vault to the application model on the main thread (the
// derived lists, the index, and the equality checks that keep an unchanged rescan quiet),
// against the core's warm rescan of the same vault, which runs off the main thread, in the
// same run. Goal: applying costs the main thread less than one warm rescan.
#include "BenchReport.h"
#include "BenchVault.h"
#include "model/AppModel.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

constexpr int notes = 10000;

void warmRescan(benchmark::State &state)
{
    Vault vault(bench::vaultOnDisk(notes));
    vault.scan();
    for (auto _ : state)
        benchmark::DoNotOptimize(vault.scan().notes.size());
}

// A new scan after nothing changed: equal contents, separately built values.
void applyUnchanged(benchmark::State &state)
{
    Vault vault(bench::vaultOnDisk(notes));
    const VaultSnapshot snapshots[2] = {vault.scan(), vault.scan()};
    AppModel model;
    model.setSnapshot(snapshots[0]);
    int next = 1;
    for (auto _ : state) {
        model.setSnapshot(snapshots[next]);
        next = 1 - next;
    }
    benchmark::DoNotOptimize(model.recentNotes().size());
}

// The first snapshot after opening the vault: every list changes.
void applyFirst(benchmark::State &state)
{
    Vault vault(bench::vaultOnDisk(notes));
    const VaultSnapshot snapshot = vault.scan();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<AppModel>();
        state.ResumeTiming();
        model->setSnapshot(snapshot);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("WarmRescan", warmRescan)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ApplyUnchanged", applyUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ApplyFirst", applyFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rescan = reporter.times.value(QStringLiteral("WarmRescan"));
    if (rescan > 0)
        std::printf("%d notes: applying an unchanged rescan / warm rescan = %.2fx, the first snapshot / warm rescan = "
                    "%.2fx (goal below 1x)\n",
                    notes, reporter.times.value(QStringLiteral("ApplyUnchanged")) / rescan,
                    reporter.times.value(QStringLiteral("ApplyFirst")) / rescan);
    benchmark::Shutdown();
    return 0;
}
