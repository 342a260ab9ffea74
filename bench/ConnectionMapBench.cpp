// Building the connection map (indexes, edge counting and the force layout) for vaults of
// 100, 500 and 1000 collections with ten notes each.
#include "BenchVault.h"
#include "services/ConnectionMap.h"

#include <benchmark/benchmark.h>

using namespace zelk;

static void BM_ConnectionMapBuild(benchmark::State &state)
{
    const int collections = int(state.range(0));
    // Collections split evenly over Projects, Areas and Resources; ten notes each.
    const int third = collections / 3;
    const VaultSnapshot snapshot = bench::generatedVault(
        collections * 10, {{Bucket::projects, QStringLiteral("Projects"), collections - 2 * third, collections - 2 * third},
                           {Bucket::areas, QStringLiteral("Areas"), third, third},
                           {Bucket::resources, QStringLiteral("Resources"), third, third}});
    qsizetype edges = 0;
    for (auto _ : state) {
        const ConnectionMap map = ConnectionMap::build(snapshot);
        edges = map.edges.size();
        benchmark::DoNotOptimize(map.nodes.data());
    }
    state.counters["edges"] = double(edges);
    state.SetComplexityN(collections);
}
BENCHMARK(BM_ConnectionMapBuild)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
