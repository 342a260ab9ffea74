// A search typed into the main window over 10,000 notes, 5,000 of them matching: the time from
// the last keystroke to the first 50 result rows painted, against the model's search alone (the
// call to its result) in the same run, and the resident memory each adds. The search's fixed
// 0.2 s wait after a keystroke is set to nothing for both, so only the work is timed.
#include "BenchReport.h"
#include "BenchVault.h"

#include "model/AppModel.h"
#include "views/browse/NoteList.h"
#include "views/search/SearchResultsView.h"
#include "views/shell/HeaderBar.h"
#include "views/shell/MainView.h"

#include "design/Paged.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zelk;

namespace {

// The heron line goes into each even index, so an even count gives exactly half: 10,000 notes give
// 5,000 matches, the notes / 2 both benchmarks wait for. With 9,999 the loop would still mark
// 5,000 while notes / 2 is 4,999, and no run would pass.
constexpr int notes = 10000;
// Must be a word of the sentence added in vault(). Its last letter is typed apart from the rest
// and goes through toLatin1(), so it has to be a Latin-1 character.
const QString query = QStringLiteral("heron");

// Built on the first call and shared from then on. main calls it before the benchmarks run, so
// that making 10,000 notes falls into no measured time.
const VaultSnapshot &vault()
{
    static const VaultSnapshot snapshot = [] {
        const VaultSnapshot made = bench::generatedVault(
            notes, {{Bucket::inbox, QStringLiteral("Inbox"), 0, 1},
                    {Bucket::projects, QStringLiteral("Projects"), 20, 3},
                    {Bucket::areas, QStringLiteral("Areas"), 10, 2},
                    {Bucket::resources, QStringLiteral("Resources"), 20, 3},
                    {Bucket::archive, QStringLiteral("Archive"), 10, 1}});
        // The generated snapshot is const, so the bodies are changed in a copy of its list and a
        // new snapshot is made around that copy with the same root, organization and appearance.
        QList<Note> list = made.notes;
        for (int i = 0; i < list.size(); i += 2)
            list[i].body = list[i].body.text() + QStringLiteral("A grey heron stood in the reeds.\n");
        return VaultSnapshot(list, made.root, made.organization, made.appearance);
    }();
    return snapshot;
}

// The shell and the bare model both start from this setup, so a setting changed here changes both
// sides of the ratio alike.
std::unique_ptr<AppModel> newModel()
{
    auto model = std::make_unique<AppModel>();
    model->searchWait = std::chrono::milliseconds(0);
    model->setSnapshot(vault());
    return model;
}

// The view is given a bare pointer to the model. Members are made in the order declared and
// destroyed in reverse, so the model has to stay declared before the view.
struct Window
{
    Window() : model(newModel()), view(model.get())
    {
        view.resize(1280, 800);
        view.show();
        // Handles the events that showing the window posted, so they are not left over for the
        // timed keystroke.
        QCoreApplication::processEvents();
    }
    std::unique_ptr<AppModel> model;
    MainView view;
};

// Renders straight into an image instead of waiting for a paint event, so the drawing is finished
// when the call returns. DoNotOptimize keeps the pixels in use.
void paint(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// Types the query but its last letter, then times the last keystroke to the painted rows.
bool typeAndShow(Window &window, benchmark::State *state)
{
    QLineEdit *field = window.view.header()->searchField();
    // For "heron" this types "hero", and the "n" follows below once the timer runs.
    QTest::keyClicks(field, query.left(query.size() - 1));
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    // The state is null when memory is measured. Otherwise the timer must be paused on entry, and
    // it is paused again before returning, so the caller's own checks stay out of the time.
    if (state)
        state->ResumeTiming();
    QTest::keyClick(field, query.back().toLatin1());
    // Handles events while it waits, which lets the search deliver its result to this thread. The
    // results view can be null until a search shows it, hence the test before it is used.
    const bool shown = QTest::qWaitFor(
        [&] {
            const SearchResultsView *results = window.view.detailArea()->results();
            return results && window.model->searchText() == query && results->list()->notes()->rowCount() == notes / 2;
        },
        60000);
    // Still inside the timed part, since the measure ends with painted rows and not with a filled
    // model.
    paint(&window.view);
    if (state)
        state->PauseTiming();
    // The note model holds all 5,000 matches while the paged model offers the first 50. results()
    // is only followed when shown is true, because after a timeout it may be null.
    return shown && window.view.detailArea()->results()->list()->paged()->model()->rowCount() == 50;
}

void shellSearch(benchmark::State &state)
{
    for (auto _ : state) {
        // Each iteration gets a new window, so no search starts with the results of the one
        // before. Building it is not timed.
        state.PauseTiming();
        Window window;
        if (!typeAndShow(window, &state))
            state.SkipWithError("the results did not show");
        window.view.header()->searchField()->clear();
        QCoreApplication::processEvents();
        // The next iteration begins by pausing, so the timer has to be running again here.
        state.ResumeTiming();
    }
}

void modelSearch(benchmark::State &state)
{
    auto model = newModel();
    for (auto _ : state) {
        // -1 means no answer yet, which keeps a search that finds nothing (0) from looking like
        // one still under way.
        int found = -1;
        model->search(query, [&found](const QList<Note> &result) { found = int(result.size()); });
        if (!QTest::qWaitFor([&] { return found >= 0; }, 60000) || found != notes / 2)
            state.SkipWithError("wrong count");
    }
}

// In a child of its own: what the results on screen add, or what the search's result adds.
int measureMemory(const QByteArray &which)
{
    // The shared notes and a first painted widget come before any baseline, so their memory is not
    // charged to the search.
    vault();
    QWidget warm;
    paint(&warm);
    if (which == "shell") {
        Window window;
        // Read after the window is up, so that the difference holds what the search and its
        // results add and not the window itself.
        const long before = bench::residentKiB();
        typeAndShow(window, nullptr);
        std::printf("%ld\n", bench::residentKiB() - before);
    } else {
        auto model = newModel();
        const long before = bench::residentKiB();
        // Keeps the result alive until the memory is read, as the list passed to the callback is
        // only a reference.
        QList<Note> kept;
        bool done = false;
        model->search(query, [&](const QList<Note> &result) {
            kept = result;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 60000))
            return 1;
        std::printf("%ld\n", bench::residentKiB() - before);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when QApplication is made, so this has to come first. A platform
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The prefix is 9 characters long, so "--memory=shell" leaves "shell". The child returns here,
    // before any benchmark is registered.
    if (argc > 1 && QByteArray(argv[1]).startsWith("--memory="))
        return measureMemory(QByteArray(argv[1]).mid(9));

    benchmark::RegisterBenchmark("Search/Shell", shellSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Search/Model", modelSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::Initialize(&argc, argv);
    vault();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const long shellKiB = bench::memoryOf(QStringLiteral("shell"));
    const long modelKiB = bench::memoryOf(QStringLiteral("model"));
    // The library adds "/iterations:20" to the names because of Iterations(20) above, so the two
    // have to change together.
    std::printf("\nLast keystroke to the first 50 rows painted, over the model's search alone: %.2f\n",
                reporter.ratio(QStringLiteral("Search/Shell/iterations:20"), QStringLiteral("Search/Model/iterations:20")));
    std::printf("Memory added: results on screen %ld KiB, the search's result alone %ld KiB (ratio %.2f)\n", shellKiB,
                modelKiB, modelKiB > 0 ? double(shellKiB) / double(modelKiB) : 0.0);
    return 0;
}
