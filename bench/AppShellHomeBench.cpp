// The overview drawn again over 10,000 notes in 500 projects, 20 areas and 20 resource
// folders: one redraw (the page built anew from the snapshot, laid out and painted at 1280 by
// 800) against the core's two insight calls it makes (stalled projects, quiet areas) alone in
// the same run. Goal: a redraw under 50 ms.
#include "BenchReport.h"
#include "BenchVault.h"

#include "model/AppModel.h"
#include "services/Insights.h"
#include "views/home/HomeView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

const VaultSnapshot &vault()
{
    static const VaultSnapshot snapshot = bench::generatedVault(
        10000, {{Bucket::inbox, QStringLiteral("Inbox"), 0, 1},
                {Bucket::projects, QStringLiteral("Projects"), 500, 4},
                {Bucket::areas, QStringLiteral("Areas"), 20, 2},
                {Bucket::resources, QStringLiteral("Resources"), 20, 2},
                {Bucket::archive, QStringLiteral("Archive"), 10, 1}});
    return snapshot;
}

// The notes date from 2024; a year later most projects have stalled and every area is quiet.
const QDateTime at(QDate(2025, 6, 1), QTime(10, 0));

void redraw(benchmark::State &state)
{
    HomeView::now = [] { return at; };
    AppModel model;
    model.setSnapshot(vault());
    HomeView view(&model);
    view.resize(1040, 740);
    view.show();
    QCoreApplication::processEvents();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.redraw();
        // The new blocks laid out, then the page painted as the window would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void insightsAlone(benchmark::State &state)
{
    for (auto _ : state) {
        auto stalled = Insights::stalledProjects(vault(), at);
        auto quiet = Insights::untouchedAreas(vault(), at);
        benchmark::DoNotOptimize(stalled);
        benchmark::DoNotOptimize(quiet);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Overview/Redraw", redraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
    benchmark::RegisterBenchmark("Overview/Insights", insightsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
    benchmark::Initialize(&argc, argv);
    vault();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nOne redraw of the overview: %.2f ms, over the insight calls alone: %.2f\n",
                reporter.times.value(QStringLiteral("Overview/Redraw/iterations:30")),
                reporter.ratio(QStringLiteral("Overview/Redraw/iterations:30"), QStringLiteral("Overview/Insights/iterations:30")));
    return 0;
}
