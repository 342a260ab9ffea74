// The sync status and the sources lists, each beside its peer in the same run: AppModel's
// refreshSync on a 10,000-note repository (remote, pending count and ten commits read on a pool
// thread, applied on the main thread) against the same three git commands run one after the
// other directly; and the sources screen's three lists, and the whole screen built, over 1,000
// sources in 10,000 notes against Sources::unprocessedSources alone.
#include "BenchReport.h"
#include "BenchVault.h"

#include "model/AppModel.h"
#include "services/Sources.h"
#include "views/sources/SourcesView.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// Set by prepareRepository(), which therefore has to run before git() or the model benchmark uses
// it.
QString repository;

// Runs one command to its end, however long it takes (-1 sets no time limit). -C points git at the
// repository whatever the working directory is.
void git(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("git"), QStringList{QStringLiteral("-C"), repository} + arguments);
    process.waitForFinished(-1);
    benchmark::DoNotOptimize(process.readAllStandardOutput());
}

void prepareRepository()
{
    repository = bench::vaultOnDisk(10000);
    // A .git folder counts as a finished setup, so changes to the steps below do not reach a vault
    // prepared earlier; its .git has to be removed first.
    if (QDir(repository + QStringLiteral("/.git")).exists())
        return;
    git({QStringLiteral("init"), QStringLiteral("-q")});
    git({QStringLiteral("add"), QStringLiteral("-A")});
    // The first commit takes all the added notes. The other nine have nothing to record and need
    // --allow-empty. The name and email are passed with -c, so the commits do not depend on the
    // git settings of the machine.
    for (int i = 0; i < 10; ++i)
        git({QStringLiteral("-c"), QStringLiteral("user.name=Bench"), QStringLiteral("-c"), QStringLiteral("user.email=bench@example.com"),
             QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
             QStringLiteral("Update %1 notes").arg(i + 1)});
    // Only the address is stored. The benchmarks read it back with get-url, which does not contact
    // the remote.
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), QStringLiteral("https://github.com/you/notes.git")});
    // A few pending changes.
    for (int i = 0; i < 3; ++i) {
        // Written after the commits, so these three files stay uncommitted and show up in git
        // status.
        QFile file(repository + QStringLiteral("/Inbox/Pending %1.md").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("New\n");
    }
}

void refreshThroughModel(benchmark::State &state)
{
    AppModel model;
    // The model and its vault are set up once, outside the loop, so an iteration times a refresh
    // and not the opening of the vault.
    model.setVault(Vault(repository));
    for (auto _ : state) {
        // Keeps the main thread handling events until the refresh reports that it is done. The
        // callback has to come while exec() runs, since quitting a loop that has not started has
        // no effect.
        QEventLoop loop;
        model.refreshSync([&loop] { loop.quit(); });
        loop.exec();
    }
    benchmark::DoNotOptimize(model.sync().pending);
}

// The peer of the model's refresh: three processes one after the other, their output read but not
// parsed.
void refreshDirectly(benchmark::State &state)
{
    for (auto _ : state) {
        git({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")});
        git({QStringLiteral("status"), QStringLiteral("--porcelain")});
        // Asks for as many commits as the setup makes. %x1f puts a unit separator byte between
        // hash, subject and date, so spaces in a subject do not blur the fields.
        git({QStringLiteral("log"), QStringLiteral("-10"), QStringLiteral("--format=%h%x1f%s%x1f%cI")});
    }
}

// Generated on the first call and then shared by the three sources benchmarks, so they work on the
// same notes.
const VaultSnapshot &sourcesVault()
{
    static const VaultSnapshot snapshot = bench::generatedVault(
        10000, {{Bucket::inbox, QStringLiteral("Inbox"), 0, 10}, {Bucket::projects, QStringLiteral("Projects"), 20, 30},
                {Bucket::sources, QStringLiteral("Sources"), 4, 10}, {Bucket::resources, QStringLiteral("Resources"), 20, 30},
                {Bucket::archive, QStringLiteral("Archive"), 10, 20}});
    return snapshot;
}

void listsOfTheScreen(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SourcesView::lists(sourcesVault()));
}

// The model is filled once. Each iteration builds a view and destroys it at the end of the loop
// body, so both are timed; the view is never shown or painted.
void screenBuilt(benchmark::State &state)
{
    AppModel model;
    model.setSnapshot(sourcesVault());
    for (auto _ : state) {
        SourcesView view(&model);
        benchmark::DoNotOptimize(view.waitingList());
    }
}

// The base that the lists and the built screen are divided by.
void unprocessedSources(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Sources::unprocessedSources(sourcesVault()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Has to come before the run, since the two refresh benchmarks work in this repository.
    prepareRepository();
    benchmark::RegisterBenchmark("Refresh/Model", refreshThroughModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Refresh/Git", refreshDirectly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Sources/Lists", listsOfTheScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
    benchmark::RegisterBenchmark("Sources/Screen", screenBuilt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("Sources/Unprocessed", unprocessedSources)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
    benchmark::Initialize(&argc, argv);
    // Also the first use of sourcesVault(), so the notes are generated here and not inside the
    // first sources benchmark.
    const qsizetype sources = Sources::unprocessedSources(sourcesVault()).size();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Compares by the start of the name, so the iteration suffix the library adds need not be
    // spelled out.
    std::printf("refreshSync on 10,000 notes / the three git commands directly: %.2fx\n",
                reporter.ratioStartingWith(QStringLiteral("Refresh/Model"), QStringLiteral("Refresh/Git")));
    std::printf("%lld waiting sources in 10,000 notes, against unprocessedSources: the screen's lists %.2fx, the screen built %.2fx\n",
                qint64(sources), reporter.ratioStartingWith(QStringLiteral("Sources/Lists"), QStringLiteral("Sources/Unprocessed")),
                reporter.ratioStartingWith(QStringLiteral("Sources/Screen"), QStringLiteral("Sources/Unprocessed")));
    benchmark::Shutdown();
    return 0;
}
