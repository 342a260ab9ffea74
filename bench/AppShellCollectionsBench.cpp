// The projects screen over 10,000 notes in 200 projects: built from the snapshot, laid out and
// painted at 1040 by 740 as a table and as folder cards, and one frame of a card opened under
// the pointer, each against the core's collection summaries (`Insights::collections`) of the
// same vault alone, in the same run.
#include "BenchReport.h"
#include "BenchVault.h"

#include "design/Motion.h"
#include "model/AppModel.h"
#include "services/Insights.h"
#include "views/browse/CollectionsView.h"
#include "views/browse/FolderGrid.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// Paints real widgets into an image and times them with Google Benchmark. The table and card runs
// share one body that builds a new view in every iteration, while the hover run keeps a single
// view and repaints it. They draw on one shared snapshot, and the layout travels through the
// stored setting, so that is written before a view is made. The reporter keeps each run's time
// under its name, and main reads those back to print them against the summaries run.
const VaultSnapshot &vault()
{
    static const VaultSnapshot snapshot = bench::generatedVault(
        10000, {{Bucket::inbox, QStringLiteral("Inbox"), 0, 1},
                {Bucket::projects, QStringLiteral("Projects"), 200, 8},
                {Bucket::areas, QStringLiteral("Areas"), 20, 1},
                {Bucket::resources, QStringLiteral("Resources"), 20, 1}});
    return snapshot;
}

// Delivers the layout requests waiting for any widget first, so that the picture is painted from
// settled geometry and the cost of laying out falls in the same stretch as the painting.
void render(QWidget &view, QImage &image)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void screen(benchmark::State &state, CollectionLayout layout)
{
    // The view's constructor takes only the model and the bucket, so the layout has to be stored
    // before the first view is built.
    CollectionsView::storeLayout(Bucket::projects, layout);
    AppModel model;
    model.setSnapshot(vault());
    QImage image(1040, 740, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        CollectionsView view(&model, Bucket::projects);
        view.resize(image.size());
        view.show();
        render(view, image);
        // Hiding the view and its deferred deletions stay out of the figure. No event loop runs
        // between iterations, so without this call objects released by deleteLater would pile up.
        // The view's destructor runs at the end of the scope, after timing resumes.
        state.PauseTiming();
        view.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void table(benchmark::State &state) { screen(state, CollectionLayout::list); }
void cards(benchmark::State &state) { screen(state, CollectionLayout::folders); }

// One card opened and the screen painted again (the spring's last frame).
void hover(benchmark::State &state)
{
    CollectionsView::storeLayout(Bucket::projects, CollectionLayout::folders);
    // The override is shared by the whole program, so it is taken back at the end of this run.
    Motion::setReducedOverride(true);
    AppModel model;
    model.setSnapshot(vault());
    QImage image(1040, 740, QImage::Format_ARGB32_Premultiplied);
    CollectionsView view(&model, Bucket::projects);
    view.resize(image.size());
    view.show();
    QApplication::setActiveWindow(&view);
    render(view, image);
    FolderCard *card = view.grid()->cards().value(0);
    for (auto _ : state) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(card, &enter);
        render(view, image);
        // The card is left again off the clock, so that every iteration starts from a card without
        // the pointer.
        state.PauseTiming();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        state.ResumeTiming();
    }
    Motion::setReducedOverride(std::nullopt);
}

void summaries(benchmark::State &state)
{
    for (auto _ : state) {
        auto items = Insights::collections(Bucket::projects, vault());
        benchmark::DoNotOptimize(items);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The layout choices go to settings of the program's own.
    QTemporaryDir home;
    // Both are set before the application exists and before anything stores a layout. The
    // directory is declared first, so it outlives the application and is removed when main
    // returns.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    // A platform already named in the environment wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Projects/Table", table)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Projects/Cards", cards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Projects/Hover", hover)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Projects/Summaries", summaries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::Initialize(&argc, argv);
    // Builds the static snapshot now, or the first run to ask for it would pay for generating it.
    vault();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Google Benchmark adds a fixed iteration count to a run's name, so this suffix must follow
    // the Iterations(20) above or the lookups find nothing.
    const QString peer = QStringLiteral("Projects/Summaries/iterations:20");
    for (const char *name : {"Table", "Cards", "Hover"}) {
        const QString ours = QStringLiteral("Projects/%1/iterations:20").arg(QLatin1String(name));
        std::printf("%s: %.2f ms, %.2f times Insights::collections on the same vault\n", name, reporter.times.value(ours),
                    reporter.ratio(ours, peer));
    }
    return 0;
}
