// The connection map's canvas panned and zoomed over 300 subjects and 3,000 edges at 1280 by
// 800: each frame one step of a pan or a Ctrl+wheel zoom, then the whole canvas painted (dots,
// edges, nodes and names), beside bare QPainter drawing of the same lines and circles in the
// same run. Prints the mean and worst frame and their ratios to the bare drawing.
// Goal: frames under 16 ms.
#include "BenchReport.h"

#include "views/browse/MapCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace zelk;

namespace {

constexpr QSize canvasSize(1280, 800);
constexpr int frames = 20;

const ConnectionMap &map()
{
    static const ConnectionMap built = [] {
        ConnectionMap map;
        QRandomGenerator random(40);
        for (int i = 0; i < 300; ++i) {
            const Bucket role = i % 3 == 0 ? Bucket::projects : i % 3 == 1 ? Bucket::areas : Bucket::resources;
            map.nodes.append(GraphNode{QStringLiteral("Folder/Subject %1").arg(i), QStringLiteral("Subject %1").arg(i), role, i,
                                       random.generateDouble(), random.generateDouble()});
        }
        QSet<QPair<int, int>> seen;
        while (map.edges.size() < 3000) {
            int a = int(random.bounded(300)), b = int(random.bounded(300));
            if (a == b || seen.contains({std::min(a, b), std::max(a, b)}))
                continue;
            seen.insert({std::min(a, b), std::max(a, b)});
            map.edges.append(GraphEdge{map.nodes[a].id, map.nodes[b].id, 1 + int(random.bounded(5))});
        }
        return map;
    }();
    return built;
}

QMap<QString, double> worst;

// Frame i: panning for 5 frames, then zooming in or out by Ctrl+wheel for 5.
void step(MapCanvas &canvas, int i)
{
    const int phase = (i / 5) % 4;
    if (phase == 0)
        canvas.pan(QPointF(6, 3));
    else if (phase == 1)
        canvas.zoom(1.03, QPointF(500, 300));
    else if (phase == 2)
        canvas.pan(QPointF(-6, -3));
    else
        canvas.zoom(1 / 1.03, QPointF(500, 300));
}

void canvasFrames(benchmark::State &state)
{
    MapCanvas canvas;
    canvas.resize(canvasSize);
    canvas.setMap(map());
    canvas.setSelected(map().nodes[7].id);
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image); // the first picture fits the map
    double longest = 0;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step(canvas, i++);
        image.fill(Qt::white);
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    worst[QStringLiteral("canvas")] = longest;
}

// The same lines and circles through QPainter alone, under the same camera steps.
void bareFrames(benchmark::State &state)
{
    MapCamera camera = *MapGeometry::fit(map().nodes, {}, canvasSize);
    QHash<QString, qsizetype> index;
    for (qsizetype n = 0; n < map().nodes.size(); ++n)
        index.insert(map().nodes[n].id, n);
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    double longest = 0;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int phase = (i++ / 5) % 4;
        camera = phase == 0   ? MapCamera{camera.scale, camera.offset + QPointF(6, 3)}
                 : phase == 1 ? camera.zoomed(1.03, QPointF(500, 300))
                 : phase == 2 ? MapCamera{camera.scale, camera.offset - QPointF(6, 3)}
                              : camera.zoomed(1 / 1.03, QPointF(500, 300));
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QList<QPointF> points(map().nodes.size());
        for (qsizetype n = 0; n < points.size(); ++n)
            points[n] = camera.toView(MapGeometry::worldPoint(map().nodes[n], {}));
        painter.setPen(QPen(QColor(0, 0, 0, 30), 1.5));
        for (const GraphEdge &edge : map().edges)
            painter.drawLine(points[index.value(edge.source)], points[index.value(edge.target)]);
        painter.setPen(QPen(QColor(0x3d, 0x6b, 0x50), 2));
        painter.setBrush(Qt::white);
        for (const QPointF &p : points)
            painter.drawEllipse(p, 10, 10);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    worst[QStringLiteral("bare")] = longest;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Map/CanvasFrame", canvasFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(frames);
    benchmark::RegisterBenchmark("Map/BareQPainterFrame", bareFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(frames);
    benchmark::Initialize(&argc, argv);
    map();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QString ours = QStringLiteral("Map/CanvasFrame/iterations:%1/real_time").arg(frames).remove(QStringLiteral("/real_time"));
    const QString theirs = QStringLiteral("Map/BareQPainterFrame/iterations:%1").arg(frames);
    const double bareWorst = worst.value(QStringLiteral("bare"));
    std::printf("\nCanvas frame: mean %.2f ms, worst %.2f ms; bare QPainter: mean %.2f ms, worst %.2f ms\n",
                reporter.times.value(ours), worst.value(QStringLiteral("canvas")), reporter.times.value(theirs), bareWorst);
    std::printf("Ratios to bare QPainter: mean %.2f, worst %.2f\n", reporter.ratio(ours, theirs),
                bareWorst > 0 ? worst.value(QStringLiteral("canvas")) / bareWorst : 0.0);
    return 0;
}
