// The diagram editor on a large diagram (2,000 nodes, 3,000 connections, 300 drawings of 300
// points): one recorded change, one pointer move of a 50-node drag, the two hit tests, beside
// writing the diagram's file in the same run; and the memory that 100 recorded moves hold
// beside that of one full copy of the diagram.
#include "BenchReport.h"
#include "diagram/CanvasFormat.h"
#include "views/diagram/DiagramEditor.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <cmath>
#include <cstdio>

using namespace zelk;

namespace {

// Times single DiagramEditor calls against writing the same diagram out as text, with every
// benchmark building its own editor or diagram before its loop. The program also has a second
// mode: given --memory=, it prints one heap figure in KiB and leaves before any benchmark is
// registered, so that the figure comes from a process without their leftovers. The normal mode
// runs the benchmarks first, then asks for the two memory figures and prints their ratio.
constexpr int nodeCount = 2000;
constexpr int edgeCount = 3000;
constexpr int drawingCount = 300;
constexpr int pointsPerDrawing = 300;

// Uses no random numbers, so each call gives an equal diagram. The ids node0 to node1999 are
// relied on by firstNodes and by the change run.
Diagram largeDiagram()
{
    Diagram diagram;
    for (int i = 0; i < nodeCount; ++i) {
        DiagramNode node = DiagramNode::make(QStringLiteral("node%1").arg(i), (i % 50) * 240.0, (i / 50) * 160.0, 160, 80,
                                             QStringLiteral("Step %1 of the plan").arg(i), allDiagramShapes[i % 5]);
        if (i % 3 == 0)
            node.color = QString::number(i % 6 + 1);
        diagram.nodes.push_back(node);
    }
    for (int i = 0; i < edgeCount; ++i) {
        const int from = i % nodeCount;
        // The first 2,000 connections join each node to the next, the last one back to node 0. The
        // other 1,000 reach one row further: i = 2500 joins node 500 to node 551. The step is 1 or
        // 51, so no node is joined to itself.
        const int to = (from + 1 + (i / nodeCount) * 50) % nodeCount;
        DiagramEdge edge = DiagramEdge::make(QStringLiteral("edge%1").arg(i), QStringLiteral("node%1").arg(from), std::nullopt,
                                             QStringLiteral("node%1").arg(to), std::nullopt);
        if (i % 4 == 0)
            edge.line = DiagramLine::elbow;
        diagram.edges.push_back(edge);
    }
    // The drawings begin around y 9000, well below the last row of nodes, which ends at 39 * 160 +
    // 80 = 6320.
    for (int s = 0; s < drawingCount; ++s) {
        std::vector<QPointF> points;
        for (int p = 0; p < pointsPerDrawing; ++p)
            points.emplace_back(s * 40.0 + p * 0.5, 9000 + s * 3.0 + 20 * std::sin(p / 10.0));
        diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("drawing%1").arg(s), points, std::nullopt, 2.5));
    }
    return diagram;
}

// Takes every 37th node instead of neighbours: a count of 50 runs from node0 to node1813. As 37
// and 2000 share no factor, ids do not repeat for counts up to 2,000, and the set has exactly the
// size asked for.
QSet<QString> firstNodes(int count)
{
    QSet<QString> ids;
    for (int i = 0; i < count; ++i)
        ids.insert(QStringLiteral("node%1").arg(i * 37 % nodeCount));
    return ids;
}

// A place no connection or drawing passes: every one is measured and none is found.
const QPointF empty(-5000, -5000);

void change(benchmark::State &state)
{
    DiagramEditor editor(largeDiagram());
    editor.setSelection({QStringLiteral("node1000")});
    // The colour goes from 1 to 6 and round again, so each call sets a value different from the
    // last one.
    int step = 0;
    for (auto _ : state)
        editor.setColor(QString::number(step++ % 6 + 1));
    benchmark::DoNotOptimize(editor.revision());
}

void dragMove(benchmark::State &state)
{
    DiagramEditor editor(largeDiagram());
    editor.setSelection(firstNodes(50));
    editor.beginDrag();
    // The offset switches between 40 and 20 across, so each move differs from the one before. The
    // drag is begun and ended outside the loop, which leaves the move alone on the clock.
    int step = 0;
    for (auto _ : state)
        editor.dragSelection(QPointF(20.0 * (++step % 2 + 1), 10));
    editor.endDrag();
}

void edgeAt(benchmark::State &state)
{
    const DiagramEditor editor(largeDiagram());
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.edgeAt(empty));
}

void strokeAt(benchmark::State &state)
{
    const DiagramEditor editor(largeDiagram());
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.strokeAt(empty));
}

void serialized(benchmark::State &state)
{
    const Diagram diagram = largeDiagram();
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasFormat::serialized(diagram));
}

long heapKiB()
{
    // Counts the bytes now handed out by malloc, not the size of the heap, so memory already freed
    // does not show.
    return long(mallinfo2().uordblks / 1024);
}

// In a child of its own: the heap that one full copy, or 100 recorded drag moves, add.
long measure(const QString &which)
{
    DiagramEditor editor(largeDiagram());
    // Made before the first reading, so that the text itself is not counted as part of the copy.
    const QString text = CanvasFormat::serialized(editor.diagram());
    const long before = heapKiB();
    if (which == QLatin1String("copy")) {
        const Diagram copy = CanvasFormat::parse(text); // shares nothing with the editor's
        // The difference is worked out before the copy is destroyed, so its memory is still in the
        // second reading.
        return heapKiB() - before;
    }
    editor.setSelection(firstNodes(50));
    // Each round is a whole drag with its own begin and end, so that it is recorded as a step of
    // its own. Moves of 20 and -20 take turns. Any argument other than "copy" comes here.
    for (int i = 0; i < DiagramEditor::historyLimit; ++i) {
        editor.beginDrag();
        editor.dragSelection(QPointF(20 * (i % 2 ? -1 : 1), 0));
        editor.endDrag();
    }
    return heapKiB() - before;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--memory="))) {
            // The prefix is nine characters long, so mid(9) is what follows it. The number is all
            // that this mode prints.
            std::printf("%ld\n", measure(argument.mid(9)));
            return 0;
        }
    }
    using Run = void (*)(benchmark::State &);
    // No iteration count is fixed here, so the names carry no such suffix and are looked up below
    // as they stand.
    for (auto [name, function] : std::initializer_list<std::pair<const char *, Run>>{
             {"Change", change}, {"DragMove50", dragMove}, {"EdgeAt", edgeAt}, {"StrokeAt", strokeAt},
             {"Serialized", serialized}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *name : {"Change", "DragMove50", "EdgeAt", "StrokeAt"})
        std::printf("%s: %.3f ms, %.3fx CanvasFormat::serialized (goal under 16 ms)\n", name,
                    reporter.times.value(QString::fromLatin1(name)), reporter.ratio(QString::fromLatin1(name), QStringLiteral("Serialized")));
    const long moves = bench::memoryOf(QStringLiteral("moves"));
    const long copy = bench::memoryOf(QStringLiteral("copy"));
    // A copy measured as 0 prints a ratio of 0 instead of dividing by it.
    std::printf("memory: 100 recorded moves %ld KiB, one copy of the diagram %ld KiB (%.2fx)\n", moves, copy,
                copy > 0 ? double(moves) / double(copy) : 0.0);
    benchmark::Shutdown();
    return 0;
}
