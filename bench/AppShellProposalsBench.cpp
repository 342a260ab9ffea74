// The proposals screen over 20 proposals of 2,000-line notes, each with a few edited lines:
// the screen built, laid out at 1280 by 800 and painted, against DiffLine::compare of the same
// 20 pairs alone, in the same run.
#include "BenchReport.h"

#include "model/AppModel.h"
#include "services/LineDiff.h"
#include "views/review/ProposalsView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// Built on the first call and shared from then on, so both benchmarks work on the very same 20
// pairs.
const QList<Proposal> &proposals()
{
    static const QList<Proposal> made = [] {
        QList<Proposal> list;
        for (int n = 0; n < 20; ++n) {
            QStringList lines;
            for (int i = 0; i < 2000; ++i)
                lines.append(QStringLiteral("Line %1 of note %2: a sentence of ordinary length for a note.").arg(i).arg(n));
            Proposal proposal;
            proposal.tool = QStringLiteral("update_note");
            proposal.title = QStringLiteral("Note %1").arg(n);
            proposal.arguments = QStringLiteral("{}");
            // The old text is joined before the edits below, which change the same list of lines
            // in place.
            proposal.before = lines.join(QLatin1Char('\n'));
            for (int i = 100 + n; i < 2000; i += 400)
                lines[i] = QStringLiteral("Edited line %1").arg(i);
            proposal.after = lines.join(QLatin1Char('\n'));
            list.append(proposal);
        }
        return list;
    }();
    return made;
}

void screen(benchmark::State &state)
{
    AppModel model;
    model.setProposals(proposals());
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Made inside the loop, so building and destroying the screen both count; the model and
        // the image are reused.
        ProposalsView view(&model);
        view.resize(1280, 800);
        // The view is never shown, so its polishing is asked for here, before it is painted into
        // the image.
        view.ensurePolished();
        view.render(&image);
        benchmark::DoNotOptimize(view.cards().size());
    }
}

// Dereferences both texts unchecked, which holds because each proposal made above sets its before
// and after.
void compare(benchmark::State &state)
{
    for (auto _ : state)
        for (const Proposal &proposal : proposals())
            benchmark::DoNotOptimize(DiffLine::compare(*proposal.before, *proposal.after));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform when constructed. A platform
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Builds the pairs now, so that their cost falls in neither benchmark's timing.
    proposals();
    benchmark::RegisterBenchmark("Proposals/Screen", screen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::RegisterBenchmark("Proposals/Compare", compare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("20 proposals of 2,000-line notes: the screen built and painted / DiffLine::compare alone: %.2fx\n",
                reporter.ratioStartingWith(QStringLiteral("Proposals/Screen"), QStringLiteral("Proposals/Compare")));
    benchmark::Shutdown();
    return 0;
}
