// Scanning generated vaults of 10,000 and 100,000 notes, cold (a fresh Vault, so an empty parse
// cache; the system's page cache stays warm) and warm (the same Vault again), against ripgrep
// over the same folder in the same run: `rg -c '#'` reads every file, `rg --files` only lists.
#include "BenchReport.h"
#include "BenchVault.h"
#include "vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

using namespace zelk;

namespace {

void runRipgrep(const QStringList &arguments)
{
    QProcess rg;
    rg.start(QStringLiteral("rg"), arguments);
    rg.waitForFinished(-1);
    benchmark::DoNotOptimize(rg.readAllStandardOutput().size());
}

void scanCold(benchmark::State &state)
{
    const QString root = bench::vaultOnDisk(int(state.range(0)));
    qsizetype notes = 0;
    std::optional<Vault> previous;
    for (auto _ : state) {
        Vault fresh(root);
        notes = fresh.scan().notes.size();
        // Letting go of the last cache is no part of the next scan.
        state.PauseTiming();
        previous = fresh;
        state.ResumeTiming();
    }
    state.counters["notes"] = double(notes);
}

void scanWarm(benchmark::State &state)
{
    const QString root = bench::vaultOnDisk(int(state.range(0)));
    Vault vault(root);
    vault.scan();
    for (auto _ : state)
        benchmark::DoNotOptimize(vault.scan().notes.size());
}

void ripgrepCount(benchmark::State &state)
{
    const QString root = bench::vaultOnDisk(int(state.range(0)));
    for (auto _ : state)
        runRipgrep({QStringLiteral("-c"), QStringLiteral("#"), root});
}

void ripgrepFiles(benchmark::State &state)
{
    const QString root = bench::vaultOnDisk(int(state.range(0)));
    for (auto _ : state)
        runRipgrep({QStringLiteral("--files"), root});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int count : {10000, 100000}) {
        benchmark::RegisterBenchmark("ScanCold", scanCold)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("RipgrepCount", ripgrepCount)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("ScanWarm", scanWarm)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("RipgrepFiles", ripgrepFiles)->Arg(count)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int count : {10000, 100000}) {
        const QString n = QString::number(count);
        const auto ratio = [&](const char *ours, const char *theirs) {
            return reporter.ratio(QString::fromUtf8(ours) + QLatin1Char('/') + n, QString::fromUtf8(theirs) + QLatin1Char('/') + n);
        };
        std::printf("%s notes: cold scan / rg -c '#' = %.2fx (goal 4x), warm scan / rg --files = %.2fx (goal 2x)\n",
                    qPrintable(n), ratio("ScanCold", "RipgrepCount"), ratio("ScanWarm", "RipgrepFiles"));
    }
    benchmark::Shutdown();
    return 0;
}
