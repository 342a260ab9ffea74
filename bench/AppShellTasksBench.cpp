// The tasks screen over a snapshot of 10,000 tasks in 200 notes: applying the snapshot to the
// model and drawing the screen from it, laid out and painted at 1100 by 760, in the list, kanban
// and month modes, against the model's own application of the same snapshot alone in the same
// run. The two snapshots alternate and differ in one task, so every application changes the
// task list.
#include "BenchReport.h"

#include "model/AppModel.h"
#include "model/PlannerSettings.h"
#include "model/ReminderScheduler.h"
#include "views/tasks/TasksView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

// A fixed clock for the models, within the month of the due dates, so that a run does not depend
// on the day it is made.
const QDateTime at(QDate(2026, 3, 4), QTime(10, 0));

// Writes the notes below root and scans them. The variant differs only in the first task of the
// first note, which gains "#prio/high".
VaultSnapshot scanned(const QString &root, bool variant)
{
    for (int note = 0; note < 200; ++note) {
        QString text = QStringLiteral("# Note %1\n\n").arg(note);
        for (int task = 0; task < 50; ++task) {
            // Runs through days 1 to 28. Task 10 of note 1 gives 60 % 28 = 4, so day 5, written
            // with two digits as 2026-03-05.
            const int day = 1 + (note * 50 + task) % 28;
            // Tasks 0, 5 and so on to 45 are done: ten in each note, 2,000 in all.
            const char *status = task % 5 == 0 ? "x" : " ";
            text += QStringLiteral("- [%1] Task %2 of note %3 #due/2026-03-%4%5\n")
                        .arg(QLatin1String(status)).arg(task).arg(note).arg(day, 2, 10, QLatin1Char('0'))
                        .arg(variant && note == 0 && task == 0 ? QStringLiteral(" #prio/high") : QString());
        }
        // Five notes share each of the 40 project folders: notes 0, 40, 80, 120 and 160 all go to
        // Project 0.
        const QString path = QDir(root).filePath(QStringLiteral("Projects/Project %1/Plan.md").arg(note % 40));
        QDir().mkpath(QFileInfo(path).path());
        // The note's number keeps notes in one folder from overwriting each other. chopped(3)
        // takes off ".md", so note 40 becomes "Project 0/Plan.40.md".
        QFile file(QStringLiteral("%1.%2.md").arg(path.chopped(3)).arg(note));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }
    return Vault(root).scan();
}

struct Snapshots
{
    // Declared before the snapshots because their initializers write into these folders, and
    // members are made in the order declared.
    QTemporaryDir a, b;
    VaultSnapshot first = scanned(a.path(), false), second = scanned(b.path(), true);
};

Snapshots &snapshots()
{
    static Snapshots made;
    return made;
}

void applyAlone(benchmark::State &state)
{
    AppModel model;
    // Set before the first snapshot, so that no task is handled with the real time.
    model.reminders()->setClock([] { return at; });
    bool flip = false;
    for (auto _ : state) {
        model.setSnapshot(flip ? snapshots().second : snapshots().first);
        flip = !flip;
    }
}

void applyAndDraw(benchmark::State &state, PlannerMode mode)
{
    // The mode lives in shared settings and outlasts this benchmark, so each run sets its own
    // before the view is made.
    PlannerSettings::shared().setMode(mode);
    AppModel model;
    model.reminders()->setClock([] { return at; });
    model.setSnapshot(snapshots().first);
    TasksView view(&model);
    view.resize(1100, 760);
    view.show();
    QCoreApplication::processEvents();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The first snapshot is already applied above, so the loop starts with the second. Starting
    // with the first would make one iteration without a change.
    bool flip = true;
    for (auto _ : state) {
        model.setSnapshot(flip ? snapshots().second : snapshots().first);
        flip = !flip;
        // Handles only the layout requests now waiting, so the new layout is part of the measured
        // time and is in place before the painting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        // Nothing in the loop goes back to the event loop, so widgets given to deleteLater() would
        // pile up from one iteration to the next. They are removed here, untimed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Points settings at a temporary folder before PlannerSettings is first used here, so that
    // switching modes does not touch the user's own.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    // The names looked up after the run contain "iterations:20", so a change here has to be made
    // there too.
    const int iterations = 20;
    benchmark::RegisterBenchmark("Tasks/Apply", applyAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    // The benchmarks run after this loop has ended, so each lambda keeps its own copy of the mode.
    for (const auto &[name, mode] : {std::pair{"Tasks/List", PlannerMode::list}, std::pair{"Tasks/Kanban", PlannerMode::kanban},
                                     std::pair{"Tasks/Month", PlannerMode::calendar}})
        benchmark::RegisterBenchmark(name, [mode](benchmark::State &state) { applyAndDraw(state, mode); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    benchmark::Initialize(&argc, argv);
    // Writes and scans both vaults now; otherwise the first benchmark would pay for it.
    snapshots();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QString apply = QStringLiteral("Tasks/Apply/iterations:20");
    std::printf("\nApplied and painted over the model's application alone:");
    // Adding 6 skips "Tasks/", so only the mode's name is printed.
    for (const char *name : {"Tasks/List", "Tasks/Kanban", "Tasks/Month"})
        std::printf(" %s %.2f", name + 6, reporter.ratio(QStringLiteral("%1/iterations:20").arg(QLatin1String(name)), apply));
    // The screen's own part: what drawing adds to the application, over the application.
    std::printf("\nThe screen's own part over the model's application:");
    // Each drawn benchmark includes the application itself, so 1 is taken off: a ratio of 2.50
    // means the screen adds 1.50 times the application.
    for (const char *name : {"Tasks/List", "Tasks/Kanban", "Tasks/Month"})
        std::printf(" %s %.2f", name + 6, reporter.ratio(QStringLiteral("%1/iterations:20").arg(QLatin1String(name)), apply) - 1);
    std::printf("\n");
    return 0;
}
