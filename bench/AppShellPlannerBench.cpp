// A task dropped on the hours panel over a 5,000-note vault until its block is drawn at the new
// half hour (the write, the rescan, the block's move in the calendar, the change coming back
// and the panel's reload), beside what that path cannot do without: the core's warm rescan of
// the same vault plus a bare round trip through the calendar service, an event created and its
// change seen. Needs the calendar service:
//   scripts/with-eds build/bench/bench_AppShellPlannerBench
#include "BenchReport.h"
#include "BenchVault.h"
#include "model/AppModel.h"
#include "model/calendar/CalendarStore.h"
#include "views/planner/PlannerHours.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

constexpr int noteCount = 5000;

struct Fixture
{
    QString root = bench::vaultOnDisk(noteCount);
    std::unique_ptr<AppModel> model;
    std::unique_ptr<PlannerHours> hours;
    QDate day = QDate::currentDate().addDays(1);

    Fixture()
    {
        QSettings(u"Zelk"_s, u"Zelk"_s).clear();
        QFile plan(root + u"/Inbox/Planned.md"_s);
        plan.open(QIODevice::WriteOnly);
        plan.write("- [ ] Draft the brief\n");
        plan.close();
        model = std::make_unique<AppModel>();
        model->open(root);
        if (!QTest::qWaitFor([&] { return !model->tasks().isEmpty(); }, 120000))
            qFatal("the vault was not scanned");
        model->agenda()->connect();
        if (!QTest::qWaitFor([&] { return model->agenda()->status() == CalendarAgenda::Status::fullAccess; }, 60000))
            qFatal("no calendar service: run under scripts/with-eds");
        model->setPlannerDay(day);
        hours = std::make_unique<PlannerHours>(model.get());
        hours->resize(268, 760);
        hours->show();
    }

    TaskItem task() const
    {
        for (const TaskItem &item : model->tasks())
            if (item.title == u"Draft the brief"_s)
                return item;
        qFatal("the task is gone");
    }

    // Drops the task at the position and waits for its block there.
    bool dropAndDraw(qreal y)
    {
        if (!hours->drop(AppModel::dragPayload(task()), y))
            return false;
        const qreal top = PlannerHours::inset + PlannerHours::offset(QDateTime(day, [&] {
            const PlannerHours::Slot slot = PlannerHours::slot(y);
            return QTime(slot.hour, slot.minute);
        }()));
        return QTest::qWaitFor([&] {
            const QList<HoursBlock *> blocks = hours->blocks();
            return std::any_of(blocks.cbegin(), blocks.cend(), [&](HoursBlock *block) { return block->task() && block->y() == int(top); });
        }, 120000);
    }
};

std::unique_ptr<Fixture> shared;

Fixture &fixture()
{
    if (!shared)
        shared = std::make_unique<Fixture>();
    return *shared;
}

void DropToDrawnBlock(benchmark::State &state)
{
    Fixture &f = fixture();
    // The first drop gives the task its block; the measured ones move it.
    if (!f.dropAndDraw(3 * PlannerHours::hourHeight)) {
        state.SkipWithError("the first block was never drawn");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        const qreal y = (++turn % 2 ? 5 : 3) * PlannerHours::hourHeight;
        if (!f.dropAndDraw(y))
            state.SkipWithError("the block was never drawn");
    }
}
BENCHMARK(DropToDrawnBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void WarmRescanAndBareRoundTrip(benchmark::State &state)
{
    Fixture &f = fixture();
    const Vault vault(f.root);
    vault.scan();
    CalendarStore store;
    bool watching = false;
    store.watch([&](int) { watching = true; });
    if (!QTest::qWaitFor([&] { return watching; }, 60000)) {
        state.SkipWithError("the calendars were never watched");
        return;
    }
    const QDateTime start = QDateTime(f.day, QTime(20, 0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vault.scan());
        QSignalSpy changed(&store, &CalendarStore::changed);
        std::optional<QString> id;
        store.create({u"Round trip"_s, start, start.addSecs(1800), QString()},
                     [&](const std::optional<QString> &made, const CalendarStore::Failure &) { id = made; });
        if (!QTest::qWaitFor([&] { return id && !changed.isEmpty(); }, 60000))
            state.SkipWithError("the service never answered");
        state.PauseTiming();
        bool removed = false;
        if (id)
            store.remove(*id, [&](const CalendarStore::Failure &) { removed = true; });
        if (!QTest::qWaitFor([&] { return removed; }, 60000))
            state.SkipWithError("the event was never removed");
        QTest::qWait(50);
        state.ResumeTiming();
    }
}
BENCHMARK(WarmRescanAndBareRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zelk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("drop to drawn block / warm rescan plus bare create-to-change round trip: %.3f (goal: within 1.5)\n",
                reporter.ratio(u"DropToDrawnBlock/min_time:2.000"_s, u"WarmRescanAndBareRoundTrip/min_time:2.000"_s));
    std::fflush(stdout);
    // The panel and the model go while the application still exists.
    shared.reset();
    benchmark::Shutdown();
    return 0;
}
