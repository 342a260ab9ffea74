// One time-block pass over 500 timed tasks whose 500 events are in step, beside the bare
// instance query of the same 90 days through libecal: the pass's main-thread time (thread CPU
// time from the call to its end) over the query's time. Needs the calendar service:
//   scripts/with-eds build/bench/bench_AppCalendarBench
#ifndef QT_NO_KEYWORDS
#define QT_NO_KEYWORDS
#endif

#include "BenchReport.h"
#include "model/AppModel.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

#include <libecal/libecal.h>

namespace {

using namespace zelk;

// The plan file gets this many task lines, and BareInstanceQuery checks for the same number of
// instances, so both sides of the ratio work on an equal load.
constexpr int taskCount = 500;

double threadSeconds()
{
    // This clock counts the CPU time of the calling thread. Time spent asleep in the event loop or
    // in worker threads does not advance it, which is why the result can stand for main-thread
    // cost.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Fixture
{
    QTemporaryDir vault;
    std::unique_ptr<AppModel> model;

    Fixture()
    {
        // Comes before the AppModel is built, so the model cannot pick up settings that an earlier
        // run left in this store.
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).clear();
        QDir().mkpath(vault.filePath(QStringLiteral("Inbox")));
        QString text;
        const QDate today = QDate::currentDate();
        // For i = 85 the line is due in 1 + 85 % 80 = 6 days, at hour 8 + 5 = 13 and minute 1 * 15
        // = 15, with block id 00000055. Due dates run from 1 to 80 days ahead, so they stay inside
        // the 90 days that BareInstanceQuery asks for.
        for (int i = 0; i < taskCount; ++i)
            text += QStringLiteral("- [ ] Task %1 #due/%2 #at/%3:%4 #dur/30 #block/%5\n")
                        .arg(i)
                        .arg(today.addDays(1 + i % 80).toString(Qt::ISODate))
                        .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                        .arg((i % 4) * 15, 2, 10, QLatin1Char('0'))
                        .arg(i, 8, 16, QLatin1Char('0'));
        QFile file(vault.filePath(QStringLiteral("Inbox/Plan.md")));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        file.close();
        model = std::make_unique<AppModel>();
        model->open(vault.path());
        if (!QTest::qWaitFor([&] { return model->tasks().size() == taskCount; }, 60000))
            qFatal("the vault was not scanned");
        model->agenda()->connect();
        if (!QTest::qWaitFor([&] { return model->agenda()->status() == CalendarAgenda::Status::fullAccess; }, 60000))
            qFatal("no calendar service: run under scripts/with-eds");
        // The first passes create the 500 events; wait until a pass finds them in step.
        for (int i = 0; i < 50 && pass() != 0; ++i) {
        }
    }

    // Runs one sync and returns the change count carried by blocksSynced, or -1 when a wait times
    // out.
    int pass()
    {
        // A sync still running from elsewhere must end first, or its signal could be taken for the
        // one started below.
        if (!QTest::qWaitFor([&] { return !model->isSyncingBlocks(); }, 120000))
            return -1;
        // -2 means that no signal has come yet; it must differ from 0, which is a real result.
        int changes = -2;
        auto connection = QObject::connect(model.get(), &AppModel::blocksSynced, [&](int count) { changes = count; });
        model->syncBlocks();
        const bool ended = QTest::qWaitFor([&] { return changes != -2 && !model->isSyncingBlocks(); }, 120000);
        // The lambda writes to a local variable, so it is disconnected before either return,
        // including the one after a timeout.
        QObject::disconnect(connection);
        if (!ended)
            return -1;
        return changes;
    }
};

// The fixture is built on the first call and then shared, so the events are created once for both
// benchmarks.
Fixture &fixture()
{
    static Fixture shared;
    return shared;
}

void TimeBlockPass(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const double before = threadSeconds();
        const int changes = f.pass();
        // The loop uses manual time, so the figure reported is this CPU time and not the wall time
        // that pass() spends waiting.
        state.SetIterationTime(threadSeconds() - before);
        if (changes != 0)
            state.SkipWithError("the pass changed something");
    }
}
BENCHMARK(TimeBlockPass)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// libecal calls this for an instance it finds; returning TRUE asks it to go on to the next.
gboolean countInstance(ICalComponent *, ICalTime *, ICalTime *, gpointer data, GCancellable *, GError **)
{
    ++*static_cast<int *>(data);
    return TRUE;
}

void BareInstanceQuery(benchmark::State &state)
{
    // Called for its side effect: the events must exist even when a filter runs this benchmark
    // alone.
    fixture();
    ESourceRegistry *registry = e_source_registry_new_sync(nullptr, nullptr);
    ESource *source = e_source_registry_ref_default_calendar(registry);
    EClient *client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 5, nullptr, nullptr);
    const QDateTime from = QDate::currentDate().startOfDay();
    const QDateTime to = QDate::currentDate().addDays(90).startOfDay();
    for (auto _ : state) {
        int instances = 0;
        e_cal_client_generate_instances_sync(E_CAL_CLIENT(client), time_t(from.toSecsSinceEpoch()), time_t(to.toSecsSinceEpoch()),
                                             nullptr, &countInstance, &instances);
        if (instances != taskCount)
            state.SkipWithError("the calendar does not hold the 500 events");
    }
    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
}
BENCHMARK(BareInstanceQuery)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zelk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library appends the registration options to the names, so a change to MinTime or
    // UseManualTime above must be repeated in these strings.
    std::printf("time-block pass (main thread) / bare instance query of 90 days: %.3f (goal: below 1.5)\n",
                reporter.ratio(QStringLiteral("TimeBlockPass/min_time:2.000/manual_time"), QStringLiteral("BareInstanceQuery/min_time:2.000")));
    benchmark::Shutdown();
    return 0;
}
