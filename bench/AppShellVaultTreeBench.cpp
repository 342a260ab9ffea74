// The all-notes tree over a generated vault of 10,000 notes in folders of the five roles, with
// every folder open, against a plain QListView of 10,000 strings, in the same run: the time to
// the first painted page (the tree's flattening of the open folders included), the time to
// show every note ("Show more" in each list) and scroll through the whole tree a page at a time,
// each page painted, and the resident memory each adds. Both lie in a 320 by 800 pane (the
// tree's width) on the offscreen platform.
#include "BenchReport.h"
#include "BenchVault.h"

#include "views/browse/VaultTree.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zelk;

namespace {

constexpr int notes = 10000;
constexpr QSize pane(320, 800);

const VaultSnapshot &vault()
{
    static const VaultSnapshot snapshot = bench::generatedVault(
        notes, {{Bucket::inbox, QStringLiteral("Inbox"), 0, 1}, {Bucket::projects, QStringLiteral("Projects"), 40, 3},
                {Bucket::areas, QStringLiteral("Areas"), 12, 2}, {Bucket::resources, QStringLiteral("Resources"), 30, 3},
                {Bucket::archive, QStringLiteral("Archive"), 20, 2}});
    return snapshot;
}

const QStringList &strings()
{
    static const QStringList list = [] {
        QStringList out;
        for (const Note &note : vault().notes)
            out << note.title;
        while (out.size() < notes)
            out << QStringLiteral("Note %1").arg(out.size());
        return out;
    }();
    return list;
}

void addFolders(const FolderNode &folder, QSet<QString> &ids)
{
    for (const FolderNode &child : folder.folders) {
        ids.insert(child.id);
        addFolders(child, ids);
    }
}

QSet<QString> everyFolder()
{
    QSet<QString> ids;
    addFolders(vault().root, ids);
    return ids;
}

void paint(QWidget *widget)
{
    QCoreApplication::processEvents();
    QImage image(pane, QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

struct TreeScreen
{
    TreeScreen() : view(nullptr)
    {
        view.resize(pane);
        view.tree()->setExpanded(everyFolder());
        view.tree()->setTree(vault().root);
        view.show();
    }
    VaultTreeView view;
};

struct PlainScreen
{
    PlainScreen() : model(strings())
    {
        view.resize(pane);
        view.setUniformItemSizes(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        view.show();
    }
    QStringListModel model;
    QListView view;
};

// A page at a time to the end, each painted; the number of pages.
int scrollThrough(QAbstractItemView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    int pages = 0;
    for (int value = 0; value < bar->maximum(); value += pane.height(), ++pages) {
        bar->setValue(value);
        paint(&view);
    }
    bar->setValue(bar->maximum());
    paint(&view);
    return pages + 1;
}

void firstPageTree(benchmark::State &state)
{
    for (auto _ : state) {
        TreeScreen screen;
        paint(&screen.view);
        state.PauseTiming();
        screen.view.hide();
        state.ResumeTiming();
    }
}

void firstPagePlain(benchmark::State &state)
{
    for (auto _ : state) {
        PlainScreen screen;
        paint(&screen.view);
        state.PauseTiming();
        screen.view.hide();
        state.ResumeTiming();
    }
}

void fullScrollTree(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TreeScreen screen;
        paint(&screen.view);
        state.ResumeTiming();
        // Every list shown whole, one "Show more" at a time.
        VaultTreeModel *tree = screen.view.tree();
        for (int row = 0; row < tree->rowCount(); ++row)
            if (tree->row(row).kind == VaultTreeRow::more)
                screen.view.activate(row);
        scrollThrough(screen.view);
        qsizetype shownNotes = 0;
        for (const VaultTreeRow &row : tree->rows())
            shownNotes += row.kind == VaultTreeRow::note;
        if (shownNotes != vault().notes.size()) {
            state.SkipWithError("not every note was shown");
            break;
        }
    }
}

void fullScrollPlain(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        PlainScreen screen;
        paint(&screen.view);
        state.ResumeTiming();
        scrollThrough(screen.view);
    }
}

// Run in a child of its own: the resident memory one screen adds once its first page is painted.
int measureMemory(const QByteArray &which)
{
    vault();
    strings();
    paint(new QWidget);
    const long before = bench::residentKiB();
    std::unique_ptr<TreeScreen> tree;
    std::unique_ptr<PlainScreen> plain;
    if (which == "tree") {
        tree = std::make_unique<TreeScreen>();
        paint(&tree->view);
    } else {
        plain = std::make_unique<PlainScreen>();
        paint(&plain->view);
    }
    std::printf("%ld\n", bench::residentKiB() - before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]).startsWith("--memory="))
        return measureMemory(QByteArray(argv[1]).mid(9));

    benchmark::RegisterBenchmark("FirstPage/Tree", firstPageTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
    benchmark::RegisterBenchmark("FirstPage/Plain", firstPagePlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
    benchmark::RegisterBenchmark("FullScroll/Tree", fullScrollTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("FullScroll/Plain", fullScrollPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::Initialize(&argc, argv);
    vault();
    strings();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const QString &name) {
        return reporter.ratioStartingWith(name + QStringLiteral("/Tree"), name + QStringLiteral("/Plain"));
    };
    const long treeMemory = bench::memoryOf(QStringLiteral("tree"));
    const long plainMemory = bench::memoryOf(QStringLiteral("plain"));
    std::printf("%lld notes, every folder open, tree / plain QListView of %lld strings: first painted page %.2fx, "
                "every note shown and scrolled through %.2fx, resident memory added %.2fx (%ld KiB / %ld KiB)\n",
                qlonglong(vault().notes.size()), qlonglong(strings().size()), ratio(QStringLiteral("FirstPage")),
                ratio(QStringLiteral("FullScroll")),
                plainMemory > 0 ? double(treeMemory) / double(plainMemory) : 0.0, treeMemory, plainMemory);
    benchmark::Shutdown();
    return 0;
}
