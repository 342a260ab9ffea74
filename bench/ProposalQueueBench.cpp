// Adding proposals to the approval queue one by one: the time of one add with 10, 1,000 and
// 5,000 proposals waiting (every add reads, checks and rewrites the whole file under its lock),
// beside `cp` rewriting a file of the same size in the same run.
#include "BenchReport.h"
#include "services/Proposal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace zelk;

namespace {

// A proposal as an assistant's note edit leaves it: about 1.5 kB with the note before and after.
Proposal editOf(int number)
{
    Proposal proposal;
    proposal.tool = QStringLiteral("update_note");
    proposal.title = QStringLiteral("Update Meeting notes %1").arg(number);
    proposal.notePath = QStringLiteral("Projects/Site/Meeting notes %1.md").arg(number);
    const QString body = QStringLiteral("- [ ] Follow up with the team about the launch plan and the budget\n").repeated(10);
    proposal.before = QStringLiteral("# Meeting notes\n\n") + body;
    proposal.after = *proposal.before + QStringLiteral("- [ ] Book the room for Thursday\n");
    proposal.arguments = QStringLiteral("{\"note\":\"%1\",\"body\":\"...\"}").arg(*proposal.notePath);
    return proposal;
}

QTemporaryDir &base()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelk-bench-queue-XXXXXX"));
    return dir;
}

// One queue grown one add at a time; the benchmarks of larger counts go on from the smaller ones.
struct Queue
{
    ProposalStore store{base().path()};
    int waiting = 0;

    void growTo(int count)
    {
        while (waiting < count)
            store.add(editOf(waiting++));
    }
};

Queue &queue()
{
    static Queue q;
    return q;
}

// The queue's size at each count, for the copy of the same size.
std::map<int, qint64> &sizes()
{
    static std::map<int, qint64> s;
    return s;
}

void addOne(benchmark::State &state)
{
    const int count = int(state.range(0));
    Queue &q = queue();
    q.growTo(count - 1);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to count - 1 waiting, so each timed add meets the same queue size.
        if (q.waiting >= count) {
            q.store.remove(q.store.all().back().id);
            --q.waiting;
        }
        state.ResumeTiming();
        q.store.add(editOf(q.waiting++));
    }
    sizes()[count] = QFileInfo(q.store.url()).size();
    state.counters["waiting"] = count;
    state.counters["fileBytes"] = double(sizes()[count]);
}

void copySameSize(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString source = base().filePath(QStringLiteral("copy-source-%1").arg(count));
    const QString target = base().filePath(QStringLiteral("copy-target-%1").arg(count));
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(sizes()[count], 'x'));
    }
    for (auto _ : state) {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {source, target});
        cp.waitForFinished();
        if (cp.exitCode() != 0)
            state.SkipWithError("cp failed");
    }
    state.counters["fileBytes"] = double(sizes()[count]);
}

} // namespace

BENCHMARK(addOne)->Name("ProposalQueue/add")->Arg(10)->Arg(1000)->Arg(5000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(copySameSize)->Name("ProposalQueue/cp-same-size")->Arg(10)->Arg(1000)->Arg(5000)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int count : {10, 1000, 5000})
        std::printf("%d waiting: add / cp of the same size = %.2fx\n", count,
                    reporter.ratio(QStringLiteral("ProposalQueue/add/%1/iterations:10").arg(count),
                                   QStringLiteral("ProposalQueue/cp-same-size/%1/iterations:10").arg(count)));
    std::printf("(each add reads, checks and rewrites the whole queue through a synced temporary file; cp does not sync)\n");
    benchmark::Shutdown();
    return 0;
}
