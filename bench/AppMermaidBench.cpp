// The pictures of diagrams in notes. Mermaid: the first diagram's latency (engine start, page,
// library) and the median of 20 later diagrams, each beside loading an empty page in the same
// engine in the same run. Embeds: the main thread's time for the snapshot of a 200-node
// diagram beside `CanvasFormat::parse` of the same file. Needs a display server:
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a build/bench/bench_AppMermaidBench
#include "design/DiagramSnapshot.h"
#include "design/MermaidRenderer.h"

#include "diagram/CanvasFormat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace zelk;

namespace {

// Tests the condition once per millisecond inside a nested event loop, so times taken around it
// are good to about a millisecond. There is no time limit: a condition that never holds keeps the
// program here.
void waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
}

double median(std::vector<double> values)
{
    // Works on its own copy, so the caller's order is untouched. With an even count it takes the
    // upper of the two middle values: for 20 entries, index 10, the eleventh smallest. An empty
    // list gives 0.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds until the renderer announced the source.
double drawn(MermaidRenderer &renderer, const QString &source)
{
    QElapsedTimer timer;
    timer.start();
    renderer.request(source);
    // The end of rendering does not prove success, so the cache is checked afterwards; a failed
    // diagram is reported on stderr, but its time is still returned.
    waitFor([&] { return !renderer.isRendering(); });
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!renderer.cached(source))
        std::fprintf(stderr, "not drawn: %s\n", qPrintable(source));
    return ms;
}

double emptyPageLoad(QWebEngineProfile &profile)
{
    // Each call makes a new page on the shared profile, so repeated loads reuse the running engine
    // but not an earlier page.
    QWebEnginePage page(&profile);
    bool finished = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&] { finished = true; });
    QElapsedTimer timer;
    timer.start();
    page.setHtml(QStringLiteral("<!doctype html><title></title>"));
    waitFor([&] { return finished; });
    return timer.nsecsElapsed() / 1e6;
}

QString bigDiagram(int nodes)
{
    Diagram diagram;
    // Nodes fill rows of 20. Node 45 lands in column 5 of row 2, at x = 1100 and y = 280, with the
    // shape at index 1 and color "3". Each node after the first is joined to the one before it, so
    // 200 nodes have 199 edges.
    for (int i = 0; i < nodes; ++i) {
        DiagramNode node = DiagramNode::make(QStringLiteral("n%1").arg(i), (i % 20) * 220.0, (i / 20) * 140.0, 180, 90,
                                             QStringLiteral("Step %1").arg(i), allDiagramShapes[i % 4]);
        node.color = QString::number(i % 7);
        diagram.nodes.push_back(node);
        if (i > 0)
            diagram.edges.push_back(DiagramEdge::make(QStringLiteral("e%1").arg(i), QStringLiteral("n%1").arg(i - 1),
                                                      std::nullopt, QStringLiteral("n%1").arg(i), std::nullopt));
    }
    return CanvasFormat::serialized(diagram);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the QApplication because Qt WebEngine needs part of its process-wide setup done
    // before the application object exists.
    MermaidRenderer::prepareEngine();
    QApplication app(argc, argv);

    MermaidRenderer renderer;
    // This has to be the first use of the engine in the process. An empty page loaded earlier
    // would take the engine start out of the measured latency.
    const double first = drawn(renderer, QStringLiteral("flowchart LR\n  A[Start] --> B{Check} --> C[Done]"));
    std::vector<double> later;
    // The number makes each source different, so the renderer cannot answer from its cache.
    for (int i = 0; i < 20; ++i)
        later.push_back(drawn(renderer, QStringLiteral("flowchart TD\n  A%1[Note %1] --> B%1[Task %1]\n  A%1 --> C%1((Idea %1))").arg(i)));
    QWebEngineProfile profile;
    // The result is dropped: the first load in a new profile also pays for setting the profile up.
    emptyPageLoad(profile);
    std::vector<double> empty;
    for (int i = 0; i < 10; ++i)
        empty.push_back(emptyPageLoad(profile));
    const double emptyMs = median(empty);
    std::printf("empty page load (median of 10): %.1f ms\n", emptyMs);
    std::printf("first Mermaid diagram (engine, page, library): %.1f ms, %.1fx an empty page\n", first, first / emptyMs);
    std::printf("later Mermaid diagram (median of 20): %.1f ms, %.2fx an empty page\n", median(later), median(later) / emptyMs);

    QTemporaryDir vault;
    const QString text = bigDiagram(200);
    QFile file(vault.filePath(QStringLiteral("Big.canvas")));
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    file.close();
    std::vector<double> snapshot;
    std::vector<double> parse;
    for (int i = 0; i < 20; ++i) {
        // Done before the timer starts, so setting the vault is not counted in the snapshot.
        DiagramSnapshot::setVault(Vault(vault.path()));
        QElapsedTimer timer;
        timer.start();
        // The diagram is asked for by its name without the extension, as an embed in a note would
        // be; the vault holds it as Big.canvas.
        const std::optional<QImage> picture = DiagramSnapshot::image(QStringLiteral("Big"));
        snapshot.push_back(timer.nsecsElapsed() / 1e6);
        if (!picture)
            std::fprintf(stderr, "no snapshot\n");
        timer.restart();
        // Parses the text already in memory, so no file access enters this time. The node count
        // checked below shows that the whole diagram came through.
        const Diagram diagram = CanvasFormat::parse(text);
        parse.push_back(timer.nsecsElapsed() / 1e6);
        if (diagram.nodes.size() != 200)
            std::fprintf(stderr, "parse lost nodes\n");
    }
    std::printf("200-node diagram snapshot (median of 20, main thread): %.2f ms, %.1fx Diagram::parse (%.2f ms)\n",
                median(snapshot), median(snapshot) / median(parse), median(parse));
    return 0;
}
