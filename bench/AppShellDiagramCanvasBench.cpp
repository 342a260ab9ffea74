// The diagram canvas painting 1280 by 800 frames of a diagram of 2,000 nodes, 3,000
// connections and 200 drawings: panning at scales 0.25, 1 and 3, and dragging 50 selected
// nodes at scale 1; beside the same canvas over an empty diagram, in the same run. Prints the
// mean and worst frame of each and their ratios to the empty canvas. Goal: frames under 16 ms.
#include "BenchReport.h"

#include "views/diagram/DiagramCanvas.h"

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace zelk;

namespace {

// Drives a DiagramEditor by code and renders its canvas into an image, without ever showing the
// widget. Both kinds of run paint one frame off the clock, set scale and offset, and only then
// start the loop. Each iteration is also clocked by hand, because the reporter's figure is a mean
// and the longest frame is wanted too. That longest time goes into a shared map under kind and
// case, the mean into the reporter under the benchmark's name, and main joins the two once all
// runs are over.
constexpr QSize canvasSize(1280, 800);
// Sets the iteration count and also the suffix of the names main looks up, so the two cannot drift
// apart.
constexpr int frames = 30;

// Built once, on the first call. The fixed seed makes it the same diagram in every execution, so
// that figures can be compared.
const Diagram &big()
{
    static const Diagram built = [] {
        Diagram diagram;
        QRandomGenerator random(45);
        // Fifty to a row makes 40 rows; at steps of 240 by 160 the grid is 12,000 wide and 6,400
        // high. The range of the drawings' starts and the centre (6000, 3200) used by panning both
        // rest on this.
        constexpr int perRow = 50;
        for (int i = 0; i < 2000; ++i) {
            const auto shape = DiagramShape(i % 5);
            DiagramNode node = DiagramNode::make(QStringLiteral("n%1").arg(i), (i % perRow) * 240.0, (i / perRow) * 160.0, 160, 80,
                                                 QStringLiteral("Node %1").arg(i), shape);
            // For multiples of three, i % 6 is 0 or 3, so the colours used are 1 and 4.
            if (i % 3 == 0)
                node.color = QString::number(1 + i % 6);
            diagram.nodes.push_back(node);
        }
        for (int i = 0; i < 3000; ++i) {
            const int from = int(random.bounded(2000));
            // The target lies up to two places to either side and, half the time, one row further
            // down, which keeps connections short. The clamp holds the index in range: 1998 + 2 +
            // 50 becomes 1999. A target equal to its source moves to the next node, so 1999 joins
            // node 0 and no connection loops on itself.
            const int to = std::clamp(from + int(random.bounded(5)) - 2 + (random.bounded(2) ? perRow : 0), 0, 1999);
            DiagramEdge edge = DiagramEdge::make(QStringLiteral("e%1").arg(i), QStringLiteral("n%1").arg(from), std::nullopt,
                                                 QStringLiteral("n%1").arg(to == from ? (from + 1) % 2000 : to), std::nullopt);
            edge.line = i % 2 ? DiagramLine::curved : DiagramLine::elbow;
            if (i % 10 == 0)
                edge.label = QStringLiteral("link %1").arg(i);
            diagram.edges.push_back(edge);
        }
        // Each drawing is a sine wave of 40 points, 156 wide (39 steps of 4) and swinging at most
        // 20 up or down from its random start.
        for (int i = 0; i < 200; ++i) {
            std::vector<QPointF> points;
            const QPointF start(random.bounded(12000.0), random.bounded(6400.0));
            for (int p = 0; p < 40; ++p)
                points.push_back(start + QPointF(p * 4, 20 * std::sin(p / 4.0)));
            diagram.strokes.push_back(DiagramStroke::make(QStringLiteral("s%1").arg(i), points, std::nullopt, 2.5));
        }
        return diagram;
    }();
    return built;
}

// Longest frame of each run in milliseconds, under keys such as FullPan025. A run left out by a
// filter has no entry and reads as 0.
QMap<QString, double> worst;

void frame(DiagramCanvas &canvas, QImage &image)
{
    // The image is reused, so the frame before has to be cleared. Full and empty runs both pay for
    // it.
    image.fill(Qt::white);
    canvas.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// Frames of a pan at one scale: 6 points right and 3 down each.
void panning(benchmark::State &state, const Diagram &diagram, double scale, const QString &name)
{
    DiagramEditor editor(diagram);
    DiagramCanvas canvas(&editor);
    canvas.resize(canvasSize);
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    frame(canvas, image);
    // The zoom is given as a factor, so the wanted scale is divided by the present one: going from
    // 0.5 to 3 asks for 6. The pan below is relative too, so the present offset is subtracted from
    // the target, which at scale 3 is (640 - 18000, 400 - 9600) = (-17360, -9200).
    editor.zoom(scale / editor.scale(), QPointF(640, 400));
    // The middle of the diagram in the middle of the view.
    editor.pan(QPointF(640, 400) - QPointF(6000, 3200) * scale - editor.offset());
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor.pan(QPointF(6, 3));
        frame(canvas, image);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    worst[name] = longest;
}

void dragging(benchmark::State &state, const Diagram &diagram, const QString &name)
{
    DiagramEditor editor(diagram);
    DiagramCanvas canvas(&editor);
    canvas.resize(canvasSize);
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    frame(canvas, image);
    editor.zoom(1 / editor.scale(), QPointF(640, 400));
    editor.pan(-QPointF(2400, 1600) - editor.offset());
    QSet<QString> chosen;
    // Takes ten neighbours from each of five rows: i = 23 gives 1010 + 3 + 100 = node 1113. On the
    // empty diagram the size check ends the loop before the modulo could divide by zero.
    for (int i = 0; i < 50 && i < int(diagram.nodes.size()); ++i)
        chosen.insert(diagram.nodes[std::size_t(1010 + (i % 10) + (i / 10) * 50) % diagram.nodes.size()].id);
    editor.setSelection(chosen);
    editor.beginDrag();
    double longest = 0;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ++i;
        // The offset grows from (7, 3) to (210, 90) at the thirtieth frame, so no frame repeats
        // the one before.
        editor.dragSelection(QPointF(i * 7, i * 3));
        frame(canvas, image);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Ends the drag after the loop, so that finishing it is not part of any frame.
    editor.endDrag();
    worst[name] = longest;
}

// registerAll picks these by position, so a change of order here has to be made there as well.
const QStringList cases{QStringLiteral("Pan025"), QStringLiteral("Pan1"), QStringLiteral("Pan3"), QStringLiteral("Drag50")};

// The lambdas run later, inside RunSpecifiedBenchmarks. They copy the kind but hold only a pointer
// to the diagram, which is why both diagrams are static.
void registerAll(const QString &kind, const Diagram *diagram)
{
    const auto add = [&](const QString &name, auto run) {
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("Diagram/%1/%2").arg(kind, name)), run)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(frames);
    };
    add(cases[0], [=](benchmark::State &s) { panning(s, *diagram, 0.25, kind + cases[0]); });
    add(cases[1], [=](benchmark::State &s) { panning(s, *diagram, 1, kind + cases[1]); });
    add(cases[2], [=](benchmark::State &s) { panning(s, *diagram, 3, kind + cases[2]); });
    add(cases[3], [=](benchmark::State &s) { dragging(s, *diagram, kind + cases[3]); });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static const Diagram empty;
    big();
    registerAll(QStringLiteral("Full"), &big());
    registerAll(QStringLiteral("Empty"), &empty);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const QString &name : cases) {
        const QString full = QStringLiteral("Diagram/Full/%1/iterations:%2").arg(name).arg(frames);
        const QString bare = QStringLiteral("Diagram/Empty/%1/iterations:%2").arg(name).arg(frames);
        // A run that did not take place gives 0 here, and the worst ratio is then printed as 0
        // rather than divided by it.
        const double fullWorst = worst.value(QStringLiteral("Full") + name);
        const double bareWorst = worst.value(QStringLiteral("Empty") + name);
        std::printf("%-7s full: mean %.2f ms, worst %.2f ms; empty: mean %.2f ms, worst %.2f ms; ratios mean %.2f, worst %.2f\n",
                    qPrintable(name), reporter.times.value(full), fullWorst, reporter.times.value(bare), bareWorst,
                    reporter.ratio(full, bare), bareWorst > 0 ? fullWorst / bareWorst : 0.0);
    }
    return 0;
}
