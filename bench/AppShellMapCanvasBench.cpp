// The connection map's canvas panned and zoomed over 300 subjects and 3,000 edges at 1280 by
// 800: each frame one step of a pan or a Ctrl+wheel zoom, or a rest after a zoom, then the whole
// canvas painted (dots, edges, nodes and names), beside bare QPainter drawing of the same lines
// and circles in the same run; and a node dragged by the mouse, a frame per move. Prints the
// mean and worst frame, the frames drawn exactly at rest and those of the drag apart, and their
// ratios to the bare drawing.
// Goal: frames under 16 ms.
#include "views/browse/MapCanvas.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

using namespace zelk;

namespace {

constexpr QSize canvasSize(1280, 800);
constexpr int frames = 44;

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

// One frame's time in ms, by benchmark and by kind of frame.
struct Frames
{
    QList<double> all, moving, rested;
};
QMap<QString, Frames> timings;
// How many frames each rest took to show the exact picture.
QList<int> restFrames;

// Frame i of a cycle of 22: a pan for 5 frames, a Ctrl+wheel zoom in for 5, a rest, a pan back
// for 5, a zoom out for 5, a rest. A rest is the camera standing still past the canvas's settle
// time: the picture drawn again exactly.
enum class Step { pan, zoom, rest };

Step step(MapCamera &camera, int i)
{
    const int at = i % 22;
    if (at == 10 || at == 21)
        return Step::rest;
    const int phase = at < 10 ? at / 5 : 2 + (at - 11) / 5;
    if (phase == 0)
        camera.offset += QPointF(6, 3);
    else if (phase == 1)
        camera = camera.zoomed(1.03, QPointF(500, 300));
    else if (phase == 2)
        camera.offset -= QPointF(6, 3);
    else
        camera = camera.zoomed(1 / 1.03, QPointF(500, 300));
    return phase % 2 ? Step::zoom : Step::pan;
}

void record(Frames &frames, Step kind, double ms)
{
    frames.all.append(ms);
    (kind == Step::rest ? frames.rested : frames.moving).append(ms);
}

double ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The canvas at its size with the map and a selection, its first picture (which fits the map,
// drawn on threads) shown in `image`.
void setUp(MapCanvas &canvas, QImage &image)
{
    canvas.resize(canvasSize);
    canvas.setMap(map());
    canvas.setSelected(map().nodes[7].id);
    if (!QTest::qWaitFor([&] {
            canvas.render(&image);
            return canvas.isExact();
        }))
        std::fprintf(stderr, "the first picture is not drawn\n");
}

// One picture of the canvas, from a blank image.
void paintFrame(MapCanvas &canvas, QImage &image)
{
    image.fill(Qt::white);
    canvas.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void canvasFrames(benchmark::State &state)
{
    MapCanvas canvas;
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    setUp(canvas, image);
    Frames &frames = timings[QStringLiteral("canvas")];
    int i = 0;
    for (auto _ : state) {
        MapCamera camera = canvas.camera();
        const Step kind = step(camera, i++);
        if (kind == Step::rest) {
            state.PauseTiming();
            QTest::qWait(MapCanvas::settleMs + 30);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        if (kind == Step::pan)
            canvas.pan(camera.offset - canvas.camera().offset);
        else if (kind == Step::zoom)
            canvas.zoom(camera.scale / canvas.camera().scale, QPointF(500, 300));
        paintFrame(canvas, image);
        record(frames, kind, ms(start));
        // At rest the exact picture is drawn behind the scaled one, shown meanwhile, a frame
        // every 16 ms: each of those frames counts.
        int rest = 1;
        for (auto next = start; kind == Step::rest && !canvas.isExact() && rest < 100; ++rest) {
            state.PauseTiming();
            next += std::chrono::microseconds(16667);
            QTest::qWait(int(std::max<qint64>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count())));
            state.ResumeTiming();
            next = std::chrono::steady_clock::now();
            paintFrame(canvas, image);
            record(frames, kind, ms(next));
        }
        if (kind == Step::rest) {
            restFrames.append(rest);
            if (!canvas.isExact())
                state.SkipWithError("the rested picture is not drawn exactly");
        }
    }
}

// A node dragged across the map, the canvas painted after each mouse move, the first a moment
// after the press.
void dragFrames(benchmark::State &state)
{
    MapCanvas canvas;
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    setUp(canvas, image);
    const QPointF from = *canvas.viewPoint(map().nodes[11].id);
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &press);
    // A hand takes a moment to move past the drag distance.
    QTest::qWait(50);
    Frames &frames = timings[QStringLiteral("drag")];
    int i = 0;
    for (auto _ : state) {
        // Out and back, 5 points right and 3 down a move.
        const int at = i++ % 40;
        const QPointF to = from + QPointF(5, 3) * (at < 20 ? at + 1 : 40 - at);
        const auto start = std::chrono::steady_clock::now();
        QMouseEvent move(QEvent::MouseMove, to, canvas.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &move);
        paintFrame(canvas, image);
        frames.all.append(ms(start));
    }
    QMouseEvent release(QEvent::MouseButtonRelease, from, canvas.mapToGlobal(from), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &release);
}

// The same lines and circles through QPainter alone, under the same camera steps.
void bareFrames(benchmark::State &state)
{
    MapCamera camera = *MapGeometry::fit(map().nodes, {}, canvasSize);
    QHash<QString, qsizetype> index;
    for (qsizetype n = 0; n < map().nodes.size(); ++n)
        index.insert(map().nodes[n].id, n);
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    Frames &frames = timings[QStringLiteral("bare")];
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Step kind = step(camera, i++);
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
        record(frames, kind, ms(start));
    }
}

double mean(const QList<double> &times)
{
    return times.isEmpty() ? 0 : std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
}

double worst(const QList<double> &times)
{
    return times.isEmpty() ? 0 : *std::max_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Map/CanvasFrame", canvasFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(frames);
    benchmark::RegisterBenchmark("Map/CanvasDragFrame", dragFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(frames);
    benchmark::RegisterBenchmark("Map/BareQPainterFrame", bareFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(frames);
    benchmark::Initialize(&argc, argv);
    map();
    benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Frames canvas = timings.value(QStringLiteral("canvas")), bare = timings.value(QStringLiteral("bare"));
    const Frames drag = timings.value(QStringLiteral("drag"));
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nCanvas frame: mean %.2f ms, worst %.2f ms (%lld frames)\n", mean(canvas.all), worst(canvas.all),
                qint64(canvas.all.size()));
    std::printf("  while panning or zooming: mean %.2f ms, worst %.2f ms; drawn exactly at rest: mean %.2f ms, worst %.2f ms\n",
                mean(canvas.moving), worst(canvas.moving), mean(canvas.rested), worst(canvas.rested));
    std::printf("  frames from a rest to the exact picture: mean %.1f, most %d\n",
                restFrames.isEmpty() ? 0.0 : std::accumulate(restFrames.begin(), restFrames.end(), 0.0) / double(restFrames.size()),
                restFrames.isEmpty() ? 0 : *std::max_element(restFrames.begin(), restFrames.end()));
    std::printf("  while dragging a node: mean %.2f ms, worst %.2f ms (%lld frames)\n", mean(drag.all), worst(drag.all),
                qint64(drag.all.size()));
    std::printf("Bare QPainter frame: mean %.2f ms, worst %.2f ms\n", mean(bare.all), worst(bare.all));
    std::printf("Ratios to bare QPainter: mean %.3f, worst %.3f; exact picture at rest: mean %.3f, worst %.3f; "
                "drag: mean %.3f, worst %.3f\n",
                ratio(mean(canvas.all), mean(bare.all)), ratio(worst(canvas.all), worst(bare.all)),
                ratio(mean(canvas.rested), mean(bare.all)), ratio(worst(canvas.rested), worst(bare.all)),
                ratio(mean(drag.all), mean(bare.all)), ratio(worst(drag.all), worst(bare.all)));
    std::printf("Goal: frames under 16 ms\n");
    return 0;
}
