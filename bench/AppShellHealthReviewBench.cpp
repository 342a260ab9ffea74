// The context health screen and the weekly review's context step opened over 10,000 notes
// (the screen made, its check run, laid out and painted at 1280 by 800), beside the core's
// `ContextHealth::check` alone on the same snapshot, in one run. The screen adds its rows and
// groups to one check; the step adds the quiet areas to it.
#include "BenchReport.h"
#include "BenchVault.h"

#include "model/AppModel.h"
#include "model/ReminderScheduler.h"
#include "services/ContextHealth.h"
#include "views/review/ContextHealthView.h"
#include "views/review/ReviewView.h"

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

// The notes date from 2024: a year later the resources are stale and every area is quiet.
const QDateTime at(QDate(2025, 6, 1), QTime(10, 0));

template<typename Make>
void open(benchmark::State &state, Make make)
{
    AppModel model;
    model.reminders()->setClock([] { return at; });
    model.setSnapshot(vault());
    model.setReviewStep(2);
    QImage image(1040, 740, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget *screen = make(&model);
        screen->resize(image.size());
        screen->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        delete screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void healthScreen(benchmark::State &state)
{
    open(state, [](AppModel *model) -> QWidget * { return new ContextHealthView(model); });
}

void contextStep(benchmark::State &state)
{
    open(state, [](AppModel *model) -> QWidget * { return new ReviewView(model); });
}

void checkAlone(benchmark::State &state)
{
    for (auto _ : state) {
        auto issues = ContextHealth::check(vault(), at);
        benchmark::DoNotOptimize(issues);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Health/Open", healthScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Review/ContextStep", contextStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Health/Check", checkAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::Initialize(&argc, argv);
    vault();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nIssues found: %lld\n", qlonglong(ContextHealth::check(vault(), at).size()));
    std::printf("Opening the health screen over the check alone: %.2f\n",
                reporter.ratio(QStringLiteral("Health/Open/iterations:20"), QStringLiteral("Health/Check/iterations:20")));
    std::printf("Opening the review's context step over the check alone: %.2f\n",
                reporter.ratio(QStringLiteral("Review/ContextStep/iterations:20"), QStringLiteral("Health/Check/iterations:20")));
    return 0;
}
