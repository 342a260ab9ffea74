// Applying an assistant's change set to a large diagram: 500 new nodes without positions
// (sized, layered along their connections and placed) added to a diagram of 2,000 nodes.
#include "diagram/CanvasFormat.h"
#include "diagram/DiagramChanges.h"

#include <QJsonArray>
#include <benchmark/benchmark.h>

using namespace zelk;

namespace {

// Lays the nodes on a grid of 50 columns, 200 apart across and 120 down; at 160 by 80 each,
// neighbours keep a gap of 40 both ways. Node 73 stands in column 23 of row 1, at (4600, 120).
Diagram existingDiagram(int count)
{
    Diagram diagram;
    for (int i = 0; i < count; ++i) {
        diagram.nodes.push_back(DiagramNode::make(QStringLiteral("old%1").arg(i), (i % 50) * 200.0, (i / 50) * 120.0,
                                                  160, 80, QStringLiteral("Existing node %1").arg(i),
                                                  DiagramShape::rectangle));
        // Each node but the first is joined to the one before it, so 2000 nodes form one chain of
        // 1999 edges.
        if (i > 0)
            diagram.edges.push_back(DiagramEdge::make(QStringLiteral("olde%1").arg(i), QStringLiteral("old%1").arg(i - 1),
                                                      std::nullopt, QStringLiteral("old%1").arg(i), std::nullopt));
    }
    return diagram;
}

// New nodes with texts of varied length, in a tree of connections (each joins its parent).
QJsonObject changeSet(int count, bool withConnections)
{
    QJsonArray nodes;
    QJsonArray edges;
    for (int i = 0; i < count; ++i) {
        // The "new" prefix keeps these ids apart from the "old" ones of the existing diagram. The
        // filler of 0 to 59 letters varies the length of the text.
        nodes.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("new%1").arg(i)},
                                 {QStringLiteral("text"), QStringLiteral("Step %1 of the plan: ").arg(i) + QString(i % 60, QLatin1Char('x'))},
                                 {QStringLiteral("shape"), i % 7 == 0 ? QStringLiteral("diamond") : QStringLiteral("rectangle")}});
        // Dividing by 3 gives a parent up to three children: new1 to new3 hang from new0, new4
        // from new1. A parent has a lower number than its child, so no cycle can arise, and no
        // edge touches an old node.
        if (withConnections && i > 0)
            edges.append(QJsonObject{{QStringLiteral("from"), QStringLiteral("new%1").arg((i - 1) / 3)},
                                     {QStringLiteral("to"), QStringLiteral("new%1").arg(i)}});
    }
    return QJsonObject{{QStringLiteral("add_nodes"), nodes}, {QStringLiteral("add_edges"), edges}};
}

void run(benchmark::State &state, bool withConnections)
{
    const Diagram base = existingDiagram(2000);
    const QJsonObject changes = changeSet(500, withConnections);
    for (auto _ : state) {
        state.PauseTiming();
        // The change set is applied to the diagram in place, so each pass needs its own copy, made
        // while the clock is stopped. Without it the second pass would add the same ids to a
        // diagram that already holds them.
        Diagram diagram = base;
        state.ResumeTiming();
        DiagramChanges::apply(diagram, changes);
        benchmark::DoNotOptimize(diagram.nodes.data());
    }
}

void BM_Add500NodesTo2000(benchmark::State &state) { run(state, false); }
void BM_Add500ConnectedNodesTo2000(benchmark::State &state) { run(state, true); }

// The whole road of an assistant's update: parse the file, apply, write it back.
void BM_ParseApplyWrite2000Plus500(benchmark::State &state)
{
    const QString text = CanvasFormat::serialized(existingDiagram(2000));
    const QJsonObject changes = changeSet(500, true);
    for (auto _ : state) {
        // Parsing gives each pass a fresh diagram, so no untimed copy is needed here.
        Diagram diagram = CanvasFormat::parse(text);
        DiagramChanges::apply(diagram, changes);
        benchmark::DoNotOptimize(CanvasFormat::serialized(diagram));
    }
}

} // namespace

BENCHMARK(BM_Add500NodesTo2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add500ConnectedNodesTo2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseApplyWrite2000Plus500)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
