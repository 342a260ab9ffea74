// The Today screen over a vault of 10,000 notes holding 20,000 task lines due from ten days
// back to ten days on: showing the screen (made, laid out and painted at 1280 by 800), drawing
// it again on a minute tick, and on a rescan that found the same notes, against working out the
// derived lists, title and summary alone in the same run. Unchanged inputs lay out no card: the
// program prints how often the tasks card was laid out during the ticks and rescans (0).
#include "BenchReport.h"

#include "model/AppModel.h"
#include "model/ReminderScheduler.h"
#include "views/today/TodayView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// The last day of March, so the due dates run from 21 March to 10 April and cross the end of a
// month.
const QDateTime at(QDate(2026, 3, 31), QTime(10, 30));

struct Vaults
{
    QTemporaryDir root;
    VaultSnapshot first, second;

    Vaults()
    {
        for (int note = 0; note < 10000; ++note) {
            QString text = QStringLiteral("# Note %1\n\nSome words about the note.\n\n").arg(note);
            for (int task = 0; task < 2; ++task) {
                // Numbers the tasks from 0 to 19,999 across all notes: task 1 of note 3 is 7.
                const int index = note * 2 + task;
                // index % 21 - 10 runs from -10 to 10: index 0 is due on 21 March, index 10 on 31
                // March (today) and index 20 on 10 April.
                const QString due = TaskDay::string(at.addDays(index % 21 - 10));
                // Every seventh task is done. As 21 is a multiple of 7, the done ones fall only on
                // three due days: 10 days back, 3 days back and 4 days on.
                text += QStringLiteral("- [%1] Task %2 of note %3 #due/%4\n")
                            .arg(QLatin1String(index % 7 == 0 ? "x" : " ")).arg(task).arg(note).arg(due);
            }
            // Spreads the notes over 100 folders with 100 notes in each.
            const QString path = QDir(root.path()).filePath(QStringLiteral("Projects/Project %1/Note %2.md").arg(note % 100).arg(note));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(text.toUtf8());
        }
        // The same files are scanned twice, which gives two separate snapshots of equal content:
        // what a rescan finds when nothing has changed.
        first = Vault(root.path()).scan();
        second = Vault(root.path()).scan();
    }
};

Vaults &vaults()
{
    static Vaults made;
    return made;
}

// One model serves all the benchmarks here. It is never deleted, so its destructor does not run
// after the QApplication in main is gone.
AppModel &model()
{
    static AppModel *made = [] {
        auto *model = new AppModel;
        model->reminders()->setClock([] { return at; });
        model->setSnapshot(vaults().first);
        return model;
    }();
    return *made;
}

// Added up over both redraw benchmarks and printed by main. Anything but 0 means the tasks card
// was laid out although its input was the same.
int builds = 0;

void deriveAlone(benchmark::State &state)
{
    for (auto _ : state) {
        // Uses the same span and time as the views below, so that the ratio compares work on the
        // same tasks.
        const TodayLists lists = TodayLists::derive(model().tasks(), model().agenda()->events(), TodaySpan::week, at);
        const TodayCounts counts{0, model().proposals().size(), lists.toDo, lists.overdue.size(), lists.meetings.size()};
        benchmark::DoNotOptimize(TodayText::title(at));
        benchmark::DoNotOptimize(TodayText::summary(counts));
        benchmark::DoNotOptimize(lists.due.size());
    }
}

void show(benchmark::State &state)
{
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Made with new so that it can be deleted while the timer is paused. A local view would be
        // destroyed at the end of the loop body, inside the timed part.
        auto *view = new TodayView(&model());
        view->setSpan(TodaySpan::week);
        view->resize(1280, 800);
        view->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        delete view;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void redraw(benchmark::State &state, bool rescan)
{
    TodayView view(&model());
    view.setSpan(TodaySpan::week);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // Read once the view has been shown and its events handled, so the first layout of the card is
    // not counted.
    const int before = view.taskBuilds();
    bool flip = true;
    for (auto _ : state) {
        if (rescan) {
            // The shared model starts with the first snapshot, so the second comes first and each
            // step brings a different object with the same notes.
            model().setSnapshot(flip ? vaults().second : vaults().first);
            flip = !flip;
        } else {
            // Emits the timer's signal by name. The timer belongs to this thread, so the connected
            // slots run at once and no real minute has to pass.
            QMetaObject::invokeMethod(view.minuteTimer(), "timeout");
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    builds += view.taskBuilds() - before;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Has to come before model() is first called below, so that the model starts with the
    // temporary home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    const int iterations = 20;
    benchmark::RegisterBenchmark("Today/Derive", deriveAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::RegisterBenchmark("Today/Show", show)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::RegisterBenchmark("Today/MinuteTick", [](benchmark::State &state) { redraw(state, false); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::RegisterBenchmark("Today/UnchangedRescan", [](benchmark::State &state) { redraw(state, true); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::Initialize(&argc, argv);
    // This first call of model() also writes and scans the vault, which keeps that work out of the
    // first benchmark.
    std::printf("%lld task lines\n", qlonglong(model().tasks().size()));
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QString derive = QStringLiteral("Today/Derive/iterations:20");
    std::printf("\nOver working out the lists alone:");
    // Adding 6 skips "Today/" in the printed name. The suffix has to match the iteration count
    // above.
    for (const char *name : {"Today/Show", "Today/MinuteTick", "Today/UnchangedRescan"})
        std::printf(" %s %.2f", name + 6, reporter.ratio(QStringLiteral("%1/iterations:20").arg(QLatin1String(name)), derive));
    std::printf("\nTasks card laid out during the ticks and rescans: %d\n", builds);
    return 0;
}
